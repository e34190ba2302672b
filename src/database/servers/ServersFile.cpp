// "Servers.dat": writing, reading and taking in what another instance saved.

#include <QFileInfo>
#include <sys/stat.h>

#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "core/streams/Streams.h"
#include "core/streams/Streamtools.h"
#include "core/text/FileHelpers.h"
#include "database/servers/Servers.h"
#include "database/servers/SortedLists.h"
#include "database/constants/Constants1.h"

namespace zentrel {

namespace {

constexpr int32_t FileVersion = 1;

// A list read from the file: absent counts as empty; sorted as soon as read.
// A file that ends before the presence byte is damaged.
QStringList ReadSortedList(TStream& st) {
    if (st.BytesLeft() < 1) throw EReadError(QStringLiteral("Stream Read Error"));
    QStringList list = ReadStringListOrNil(st).value_or(QStringList());
    SortIgnoringCase(list);
    return list;
}

void WriteList(TStream& st, const QStringList& list) { WriteStringListOrNil(st, list); }

bool SameFile(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

}  // namespace

std::optional<TFileStamp> FileStamp(const QString& fileName) {
    struct stat info {};
    if (stat(QFile::encodeName(fileName).constData(), &info) != 0) return std::nullopt;
    const auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
    return TFileStamp{ns(info.st_mtim), ns(info.st_ctim), info.st_ino, info.st_size};
}

void TServers::SaveToStream(TStream& st) const {
    WriteInt32(st, FileVersion);
    WriteUnicodeString(st, fSelected);
    QStringList hostLines;
    for (const TServerHost& host : Hosts) hostLines.append(host.Line);
    WriteList(st, hostLines);
    WriteInt32(st, static_cast<int32_t>(Hosts.size()));
    for (const TServerHost& host : Hosts) {
        QStringList loginLines;
        for (const TServerLogin& login : host.Logins) loginLines.append(login.Line);
        WriteList(st, loginLines);
        WriteInt32(st, static_cast<int32_t>(host.Logins.size()));
        for (const TServerLogin& login : host.Logins) WriteList(st, login.Databases);
    }
}

// Each list is attached as soon as it is read, so a read error keeps what
// came before it. Lists beyond the lines they belong to are read and dropped.
void TServers::LoadFromStream(TStream& st) {
    ClearHosts();
    ReadInt32(st);  // the version; every version so far has this layout
    fSelected = ReadUnicodeString(st);
    for (const QString& line : ReadSortedList(st)) Hosts.push_back({line, {}});
    const int32_t hostCount = ReadInt32(st);
    for (int32_t i = 0; i < hostCount; ++i) {
        std::vector<TServerLogin> logins;
        for (const QString& line : ReadSortedList(st)) logins.push_back({line, {}});
        const bool attached = i < Count();
        if (attached) Hosts[static_cast<size_t>(i)].Logins = std::move(logins);
        std::vector<TServerLogin>& owner = attached ? Hosts[static_cast<size_t>(i)].Logins : logins;
        const int32_t loginCount = ReadInt32(st);
        for (int32_t j = 0; j < loginCount; ++j) {
            QStringList databases = ReadSortedList(st);
            if (j < static_cast<int32_t>(owner.size())) owner[static_cast<size_t>(j)].Databases = std::move(databases);
        }
    }
}

void TServers::SaveToFile(const QString& fname) {
    TMemoryStream st;
    SaveToStream(st);
    SaveFileAtomically(fname, st.Bytes(), true);
    RememberFileTime(fname);
}

void TServers::LoadFromFile(const QString& fname) {
    if (!QFileInfo::exists(fname)) return;
    try {
        TFileStream st(fname, TFileMode::fmOpenRead);
        LoadFromStream(st);
    } catch (const Exception& e) {
        LogIfStarted("Reading " + fname + " failed: " + e.Message());
        ShowError(QStringLiteral("Error reading \"Servers.dat\""));
    }
    RememberFileTime(fname);
}

void TServers::RememberFileTime(const QString& fname) {
    if (SameFile(fname, ServersFileName())) fFileTime = FileStamp(fname);
}

// A save replaces the file by a new one, so a reader never sees half of it.
void TServers::ReloadIfChanged() {
    const QString fname = ServersFileName();
    const std::optional<TFileStamp> stamp = FileStamp(fname);
    if (!stamp || stamp == fFileTime) return;
    TServers copy;
    try {
        TFileStream st(fname, TFileMode::fmOpenRead);
        copy.LoadFromStream(st);
    } catch (const Exception&) {
        return;
    }
    std::swap(Hosts, copy.Hosts);
    fFileTime = stamp;
}

std::unique_ptr<TServers> TServers::CreateCopy() const {
    TMemoryStream st;
    SaveToStream(st);
    st.SetPosition(0);
    auto copy = std::make_unique<TServers>();
    copy->LoadFromStream(st);
    return copy;
}

}  // namespace zentrel
