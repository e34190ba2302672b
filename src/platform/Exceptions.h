#pragma once
// The program's exception hierarchy. Every error carries its message as text;
// what() gives it in UTF-8 for logs and test output.

#include <QString>
#include <stdexcept>

namespace zentrel {

// The program's general error.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message);
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// Failures of binary streams: a read past the end, a damaged count, a failed write.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// An argument outside what a routine accepts, raised before it computes anything.
class EArgumentException : public Exception {
public:
    using Exception::Exception;
};

// A failed assertion; raised, never aborting the program.
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

// Raises EAssertionFailed with the message when the condition is false.
void Assert(bool condition, const QString& message);

}  // namespace zentrel
