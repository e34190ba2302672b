/*
 * Ties the simulated devices together: it starts and stops the lines it owns and holds the state
 * they share. Random numbers have one lock, the digital outputs and the command log another, since
 * line threads use them at once. The list of lines has no lock and stays with one thread.
 */
#include "SimWorld.h"

#include "SdkRequests.h"
#include "SimLine.h"
#include "SimSocket.h"

namespace zentrel::sim {

// FOptions is declared first, so it is filled before the other members read it; the parameter has
// been moved from by then.
TSimWorld::TSimWorld(TSimOptions options)
    : FOptions(std::move(options)), FClock(FOptions.TimeFactor), FRandom(FOptions.Seed), FOptics(FOptions.Model), FCameras(FOptions.Cameras) {}

TSimWorld::~TSimWorld() {
    // The socket and the lines first: their threads use the world; grabs
    // waiting out their exposure end at once.
    FCameras.Shutdown();
    FSocket.reset();
    for (const auto& line : FLines) line->Stop();
    FLines.clear();
}

uint32_t TSimWorld::Random() {
    std::lock_guard guard(FRandomLock);
    return FRandom();
}

TSimLine& TSimWorld::AddLine(std::unique_ptr<TSimLine> line) {
    FLines.push_back(std::move(line));
    // Started only once the list owns it. The returned reference outlives growth of the vector,
    // which moves the pointers and not the lines.
    FLines.back()->Start();
    return *FLines.back();
}

void TSimWorld::SetDigitalOutput(const QString& owner, bool on) {
    std::lock_guard guard(FOutputLock);
    if (on)
        FOutputsOn.insert(owner.toStdString());
    else
        FOutputsOn.erase(owner.toStdString());
}

bool TSimWorld::DigitalOutput(const QString& owner) const {
    std::lock_guard guard(FOutputLock);
    return FOutputsOn.count(owner.toStdString()) > 0;
}

void TSimWorld::NoteCommand(const QString& line, const QByteArray& command) {
    std::lock_guard guard(FOutputLock);
    FCommands.push_back((line + ' ' + QString::fromLatin1(command)).toStdString());
}

QStringList TSimWorld::Commands() const {
    std::lock_guard guard(FOutputLock);
    QStringList commands;
    for (const std::string& c : FCommands) commands << QString::fromStdString(c);
    return commands;
}

void TSimWorld::OpenSdkSocket(const QString& path) {
    FSocket = std::make_unique<TSimSocket>(
        path, [this](const QList<QByteArray>& words) { return AnswerSdkRequest(*this, words); });
}

TSimLine* TSimWorld::Line(const QString& name) const {
    for (const auto& line : FLines)
        if (line->Name() == name) return line.get();
    return nullptr;
}

}  // namespace zentrel::sim
