/*
 * Moves files to and from FTP and HTTP servers through libcurl, and on FTP also lists, measures,
 * deletes and renames them. A request that isn't refused beforehand ends in perform(), which sets
 * up fresh handles, runs the transfer on the calling thread and turns the library's code into a
 * TransferResult. During the run the callbacks share one Job, which counts bytes and remembers a
 * failing local device. abort() may come from another thread: it sets aborted_ and wakes the loop
 * through multi_, which mutex_ guards. No step here clears aborted_, so a set flag also stops the
 * next request on the same object.
 */
#include "platform/services/transfer.h"

#include <QBuffer>
#include <QTimeZone>
#include <QIODevice>
#include <QScopeGuard>

#include "platform/services/curllibrary.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {

namespace {

// How long one wait for the network lasts at most before the transfer looks again
// whether it was aborted (abort() wakes it at once anyway).
constexpr int kPollMs = 200;

// What the callbacks of one transfer share, handed to them as their user pointer. It lives on the
// stack of perform(), which outlasts the transfer. `device` is null for sizes and commands, where
// neither writeData() nor readData() is set.
struct Job {
    QIODevice* device;
    const Transfer::Progress* progress;
    std::int64_t bytes = 0;
    bool deviceFailed = false;
};

// Returning another number than the library handed over makes it stop the transfer with a write
// error. A partial write counts as a failure, so `bytes` holds only blocks that were written
// whole.
size_t writeData(char* data, size_t size, size_t count, void* user)
{
    auto& job = *static_cast<Job*>(user);
    const qint64 n = qint64(size * count);
    if (job.device->write(data, n) != n) {
        job.deviceFailed = true;
        return 0;
    }
    job.bytes += n;
    return size_t(n);
}

// A return of 0 tells the library that the upload is complete, so a read error (-1) needs the
// abort code instead; otherwise a file cut short would pass as sent.
size_t readData(char* buffer, size_t size, size_t count, void* user)
{
    auto& job = *static_cast<Job*>(user);
    const qint64 n = job.device->read(buffer, qint64(size * count));
    if (n < 0) {
        job.deviceFailed = true;
        return CURL_READFUNC_ABORT;
    }
    job.bytes += n;
    return size_t(n);
}

// What the library would print for a request without a body (the size as a header).
size_t discardData(char*, size_t size, size_t count, void*)
{
    return size * count;
}

int reportProgress(void* user, curl_off_t downTotal, curl_off_t downDone, curl_off_t upTotal, curl_off_t upDone)
{
    auto& job = *static_cast<Job*>(user);
    // Two checks: the pointer may be null, and the function behind it may be empty, as it is for
    // lists, sizes and commands.
    if (job.progress && *job.progress) {
        // The library reports both directions at once. Any upload figure above 0 selects the
        // upload pair, so an upload that hasn't begun and has no known size still reports the
        // download pair. A total of 0 means the size isn't known.
        if (upTotal > 0 || upDone > 0)
            (*job.progress)(upDone, upTotal);
        else
            (*job.progress)(downDone, downTotal);
    }
    // Any other value than 0 would make the library end the transfer; stopping goes through
    // abort() instead.
    return 0;
}

// The address without a user or password in it (they go separately).
QByteArray plainAddress(const QUrl& url)
{
    QUrl plain = url;
    plain.setUserInfo(QString());
    return plain.toEncoded();
}

bool isFtp(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"ftp" || scheme == u"ftps";
}

// True for the codes 0 to 31 and 127, so a tab, CR or LF counts and a blank or "č" doesn't.
bool holdsControl(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// A text from the server (a file name, a fact of a listing, the library's words about a
// reply) as a message shows it: each control character, format character or line or
// paragraph separator written as its code ("\x7F", "\u202E"), so that nothing the
// server sends moves, hides or reorders the message around it.
QString shownText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        qsizetype length = 1;
        // Characters above U+FFFF take two units. They must be joined before the category is
        // looked up, because each half alone has the category of a surrogate and a format
        // character up there would slip through.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            const int digits = c < 0x100 ? 2 : c < 0x10000 ? 4 : 8;
            out += QStringView(digits == 2 ? u"\\x" : digits == 4 ? u"\\u" : u"\\U");
            out += QString::number(uint(c), 16).toUpper().rightJustified(digits, u'0');
        } else {
            out += text.sliced(i, length);
        }
        // The loop adds one itself, so only the second half of a pair is skipped here.
        i += length - 1;
    }
    return out;
}

// Why a transfer failed, by its cause, for a person.
QString causeOf(CURLcode code, long status)
{
    // Codes with the same meaning for the user share a text. `status` is the server's last reply
    // code and is used only where it tells more, as for a rejected command or an HTTP error; a
    // code without a text of its own is shown by its number.
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return QStringLiteral("naslov vodi na nedovoljeno vrsto prenosa");
    case CURLE_URL_MALFORMAT: return QStringLiteral("naslov ni pravilen");
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("strežnika s tem imenom ni mogoče najti");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("s strežnikom se ni mogoče povezati");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY: return QStringLiteral("strežnik je odgovoril nerazumljivo");
    case CURLE_REMOTE_ACCESS_DENIED: return QStringLiteral("strežnik ne dovoli dostopa do mape ali datoteke");
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_PRET_FAILED:
        return QStringLiteral("podatkovne povezave s strežnikom ni bilo mogoče vzpostaviti");
    case CURLE_FTP_COULDNT_SET_TYPE: return QStringLiteral("strežnik ne sprejme binarnega prenosa");
    case CURLE_PARTIAL_FILE: return QStringLiteral("prenos se je prekinil, preden je prispela vsa datoteka");
    case CURLE_FTP_COULDNT_RETR_FILE: return QStringLiteral("strežnik datoteke ni poslal");
    case CURLE_QUOTE_ERROR: return QStringLiteral("strežnik je ukaz zavrnil (%1)").arg(status);
    case CURLE_HTTP_RETURNED_ERROR:
        if (status == 404)
            return QStringLiteral("datoteke na strežniku ni (HTTP 404)");
        if (status == 401 || status == 403)
            return QStringLiteral("strežnik ne dovoli dostopa (HTTP %1)").arg(status);
        return QStringLiteral("strežnik je zahtevo zavrnil (HTTP %1)").arg(status);
    case CURLE_WRITE_ERROR: return QStringLiteral("lokalne datoteke ni mogoče zapisati");
    case CURLE_UPLOAD_FAILED: return QStringLiteral("strežnik datoteke ni sprejel (%1)").arg(status);
    case CURLE_READ_ERROR: return QStringLiteral("lokalne datoteke ni mogoče brati");
    case CURLE_OUT_OF_MEMORY: return QStringLiteral("zmanjkalo je pomnilnika");
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("strežnik se v predpisanem času ni odzval");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CIPHER: return QStringLiteral("varne povezave s strežnikom ni bilo mogoče vzpostaviti");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return QStringLiteral("potrdila strežnika ni mogoče preveriti");
    case CURLE_TOO_MANY_REDIRECTS: return QStringLiteral("strežnik preusmerja prevečkrat");
    case CURLE_GOT_NOTHING: return QStringLiteral("strežnik ni vrnil ničesar");
    case CURLE_SEND_ERROR: return QStringLiteral("pošiljanje strežniku ni uspelo, povezava se je prekinila");
    case CURLE_RECV_ERROR:
        return QStringLiteral("branje odgovora strežnika ni uspelo, povezava se je prekinila");
    case CURLE_FILESIZE_EXCEEDED: return QStringLiteral("datoteka je prevelika");
    case CURLE_LOGIN_DENIED: return QStringLiteral("strežnik ne sprejme uporabnika ali gesla");
    case CURLE_REMOTE_DISK_FULL: return QStringLiteral("na strežniku ni dovolj prostora");
    case CURLE_REMOTE_FILE_NOT_FOUND: return QStringLiteral("datoteke na strežniku ni");
    default: return QStringLiteral("prenos ni uspel (napaka %1)").arg(int(code));
    }
}

// For requests turned down before any connection is made; the outcome sets them apart from
// transfers that failed.
TransferResult refused(const QString& why)
{
    TransferResult result;
    result.outcome = TransferOutcome::Refused;
    result.errorText = why;
    return result;
}

// The last segment of the address's path, as the server knows it.
QString fileNameOf(const QUrl& url)
{
    // The path is split while still percent-encoded, so an encoded slash stays part of the name:
    // "/in/a%20b.txt" gives "a b.txt", and "/in/a%2Fb" gives "a/b". A path that ends in a slash
    // gives an empty name, which the callers refuse where they need a file.
    const QString path = url.path(QUrl::FullyEncoded);
    return QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(u'/') + 1).toUtf8());
}

// The address of the folder the file lies in (the session changes into it).
QUrl folderOf(const QUrl& url)
{
    QUrl folder = url;
    const QString path = url.path(QUrl::FullyEncoded);
    // Keeps the path up to and including its last slash: "/in/a.txt" becomes "/in/", and "/in/"
    // stays as it is. The closing slash makes the library take the address as a folder. The path
    // is already encoded, and StrictMode keeps it so; the default mode would encode each "%" again
    // as "%25".
    folder.setPath(path.left(path.lastIndexOf(u'/') + 1), QUrl::StrictMode);
    return folder;
}

}  // namespace

bool Transfer::allowedScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == u"ftp" || scheme == u"ftps" || scheme == u"http" || scheme == u"https");
}

TransferResult Transfer::download(const TransferRequest& request, QIODevice& target, const Progress& progress)
{
    return perform(request, &target, Direction::Down, progress);
}

TransferResult Transfer::upload(const TransferRequest& request, QIODevice& source, const Progress& progress)
{
    return perform(request, &source, Direction::Up, progress);
}

TransferResult Transfer::remoteSize(const TransferRequest& request)
{
    if (!isFtp(request.url))
        return refused(QStringLiteral("velikost datoteke se vpraša samo strežnik FTP"));
    if (fileNameOf(request.url).isEmpty())
        return refused(QStringLiteral("naslov ne navaja datoteke"));
    return perform(request, nullptr, Direction::Size, {});
}

// Sends DELE with the bare name, since command() has the session change into the file's folder
// first. A 550 reply is then checked against the folder's listing before the result says that the
// file is missing.
TransferResult Transfer::remove(const TransferRequest& request)
{
    const QString name = fileNameOf(request.url);
    if (!isFtp(request.url) || name.isEmpty())
        return refused(QStringLiteral("brišejo se samo datoteke na strežniku FTP"));
    TransferResult result = command(request, {QStringLiteral("DELE ") + name});
    confirmMissing(request, name, result);
    return result;
}

TransferResult Transfer::rename(const TransferRequest& request, const QString& newName)
{
    const QString name = fileNameOf(request.url);
    // The new name may not hold a slash, because the server would take it as a path and the file
    // could move to another folder.
    if (!isFtp(request.url) || name.isEmpty() || newName.isEmpty() || newName.contains(u'/'))
        return refused(QStringLiteral("preimenujejo se samo datoteke na strežniku FTP, v ime v isti mapi"));
    // RNTO has to follow RNFR directly in the same session, so both go in one list. If the server
    // rejects RNFR, the library stops there and RNTO isn't sent.
    TransferResult result = command(request, {QStringLiteral("RNFR ") + name, QStringLiteral("RNTO ") + newName});
    confirmMissing(request, name, result);
    return result;
}

// Expects the result of a command and changes it only when `missing` is set. The flag survives
// only if a complete listing of the folder lacks the name. If the name is listed, or the listing
// itself fails, the flag is cleared and the text says just that the server rejected the command.
// The listing is a transfer of its own, so this costs another connection.
void Transfer::confirmMissing(const TransferRequest& request, const QString& name, TransferResult& result)
{
    // Servers answer 550 to a missing file and to a refusal alike (no permission, a
    // file in use, a target that exists): only the listing tells them apart.
    if (!result.missing || aborted_)
        return;
    std::vector<ListedFile> files;
    const TransferResult listed = list(request, files);
    if (listed.completed() &&
        std::none_of(files.begin(), files.end(), [&name](const ListedFile& f) { return f.name == name; }))
        return;
    result.missing = false;
    result.errorText = listed.completed()
                           ? QStringLiteral("strežnik je ukaz zavrnil (%1), datoteka pa je na strežniku").arg(result.status)
                           : QStringLiteral("strežnik je ukaz zavrnil (%1)").arg(result.status);
}

// Tries MLSD first, which gives type, size and time, and falls back to plain names when that fails
// for another reason than an abort. The request's address may name a file or a folder; the last
// segment is cut off either way. `files` is emptied first, so nothing from an earlier call remains
// after a failure.
TransferResult Transfer::list(const TransferRequest& request, std::vector<ListedFile>& files)
{
    files.clear();
    if (!isFtp(request.url))
        return refused(QStringLiteral("našteje se samo mapa na strežniku FTP"));
    TransferRequest folder = request;
    folder.url = folderOf(request.url);
    QBuffer listing;
    listing.open(QIODevice::WriteOnly);
    // MLSD: "type=file;size=123;modify=...; name" a line.
    TransferResult result = perform(folder, &listing, Direction::List, {}, {QStringLiteral("MLSD")});
    if (result.completed()) {
        for (const QByteArray& line : listing.data().split('\n')) {
            const QByteArray entry = line.endsWith('\r') ? line.chopped(1) : line;
            // The first blank ends the facts, and whatever follows is the name, blanks included:
            // "type=file;size=5; a b.txt" gives "type=file;size=5;" and "a b.txt". A line without
            // a blank, such as the empty one after the last line end, is skipped.
            const qsizetype blank = entry.indexOf(' ');
            if (blank < 0)
                continue;
            ListedFile f;
            f.name = QString::fromUtf8(entry.mid(blank + 1));
            // Stays false unless a type fact says "file", so folders and the entries for the
            // folder itself are left out, and so is a line that gives no type.
            bool file = false;
            for (const QByteArray& fact : entry.left(blank).split(';')) {
                const qsizetype eq = fact.indexOf('=');
                const QByteArray key = fact.left(eq).toLower();
                const QByteArray value = fact.mid(eq + 1);
                if (key == "type") {
                    file = value.compare("file", Qt::CaseInsensitive) == 0;
                } else if (key == "modify") {
                    // YYYYMMDDHHMMSS[.sss], in UTC; anything else says nothing.
                    QDateTime at = QDateTime::fromString(QString::fromLatin1(value.left(14)),
                                                         QStringLiteral("yyyyMMddHHmmss"));
                    // The parsed time carries the local zone. Setting the zone keeps the digits
                    // and only changes what they refer to, so "20240105120000" becomes 12:00 UTC
                    // whatever the zone of this computer. Converting it instead would shift the
                    // hour.
                    at.setTimeZone(QTimeZone::utc());
                    f.modified = at;
                } else if (key == "size") {
                    // A whole number of bytes, or the reply is damaged: read as 0 it
                    // would make the file empty, read as negative its size unknown.
                    bool ok = !value.isEmpty() && std::all_of(value.begin(), value.end(), [](char c) {
                        return c >= '0' && c <= '9';
                    });
                    // The digits are checked first because toLongLong() alone also takes a sign.
                    // It then clears `ok` for a number too large for 64 bits, so such a size ends
                    // the listing as damaged as well.
                    f.size = ok ? value.toLongLong(&ok) : -1;
                    if (!ok) {
                        // One damaged size gives up the whole list, even on a line that isn't a
                        // file, so that a caller never works with part of a folder. The fallback
                        // to names isn't tried here, as the server does know MLSD.
                        files.clear();
                        result.outcome = TransferOutcome::Failed;
                        result.errorText =
                            QStringLiteral("strežnik je poslal poškodovan seznam datotek: velikost \"%1\" datoteke "
                                           "%2 ni celo število bajtov")
                                .arg(shownText(QString::fromUtf8(value)), shownText(f.name));
                        return result;
                    }
                }
            }
            if (file)
                files.push_back(std::move(f));
        }
        return result;
    }
    // An abort must not start a second transfer; any other failure of MLSD leads to the plain
    // list.
    if (result.outcome == TransferOutcome::Aborted)
        return result;
    // NLST: the names alone.
    QBuffer names;
    names.open(QIODevice::WriteOnly);
    // Without a command, perform() asks for names only. This result replaces that of MLSD, so a
    // caller sees only the error of the second attempt.
    result = perform(folder, &names, Direction::List, {});
    // Some servers answer NLST of an empty folder with "no files found".
    if (result.outcome == TransferOutcome::Failed && (result.status == 450 || result.status == 550) &&
        names.data().isEmpty()) {
        // Counted as an empty folder only if no data came; a list that broke off after some names
        // stays a failure.
        result.outcome = TransferOutcome::Completed;
        result.errorText.clear();
    }
    if (result.completed())
        for (const QByteArray& line : names.data().split('\n')) {
            // Some servers put the folder before each name, so "in/a.txt" is cut to "a.txt". The
            // size -1 stands for unknown, and folders can't be told from files in this list.
            const QByteArray name = line.endsWith('\r') ? line.chopped(1) : line;
            if (!name.isEmpty())
                files.push_back({QString::fromUtf8(name.mid(name.lastIndexOf('/') + 1)), -1});
        }
    return result;
}

TransferResult Transfer::command(const TransferRequest& request, const QStringList& commands)
{
    // An FTP command ends at its line end, so a CR or LF within a name would split it into two
    // commands. All commands are checked before the first is sent.
    for (const QString& c : commands)
        if (holdsControl(c))
            return refused(QStringLiteral("ime datoteke vsebuje krmilni znak"));
    TransferRequest inFolder = request;
    inFolder.url = folderOf(request.url);
    return perform(inFolder, nullptr, Direction::Command, {}, commands);
}

// The flag is set before the lock is taken. Either perform() has already published its handle and
// is woken here, or it publishes later and finds the flag set before its first round. While the
// lock is held, perform() can't go on to destroy the handle. The wakeup is the one multi call the
// library allows from another thread.
void Transfer::abort()
{
    aborted_ = true;
    const std::lock_guard lock(mutex_);
    // A transfer runs only once the library was loaded.
    if (multi_)
        curlLibrary()->curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

// Runs one transfer from setup to result and blocks until it ends or is aborted. `device` must be
// open and not null for downloads, lists and uploads. `commands` holds the listing command for a
// list and the commands to run in the folder for Direction::Command.
TransferResult Transfer::perform(const TransferRequest& request, QIODevice* device, Direction direction,
                                 const Progress& progress, const QStringList& commands)
{
    TransferResult result;
    if (!allowedScheme(request.url)) {
        result.outcome = TransferOutcome::Refused;
        result.errorText = QStringLiteral("sprejmejo se samo naslovi ftp:, ftps:, http: in https:, ne \"%1\"")
                               .arg(request.url.toString(QUrl::RemoveUserInfo));
        return result;
    }
    QString missing;
    const CurlLibrary* curl = curlLibrary(&missing);
    if (!curl) {
        result.errorText = QStringLiteral("knjižnice za prenos ni mogoče naložiti (%1)").arg(missing);
        return result;
    }
    // The handles free themselves through functions taken from the loaded library, on each way out
    // of this method. A null handle is never passed to them.
    const std::unique_ptr<CURL, decltype(curl->curl_easy_cleanup)> easy(curl->curl_easy_init(), curl->curl_easy_cleanup);
    const std::unique_ptr<CURLM, decltype(curl->curl_multi_cleanup)> multi(curl->curl_multi_init(),
                                                                            curl->curl_multi_cleanup);
    if (!easy || !multi) {
        result.errorText = QStringLiteral("knjižnica za prenos se ne zažene");
        return result;
    }
    CURL* e = easy.get();
    Job job{device, &progress};
    // The library keeps the pointer and writes here while the transfer runs. It starts out empty,
    // so that the end can tell whether the library left any words.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray address = plainAddress(request.url);
    const QByteArray user = request.user.toUtf8();
    const QByteArray password = request.password.toUtf8();
    const QByteArray caFile = request.caFile.toUtf8();
    const bool https = request.url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;

    curl->curl_easy_setopt(e, CURLOPT_URL, address.constData());
    curl->curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp,ftps,http,https");
    // A redirect never leaves TLS once in it; credentials stay with the first host.
    curl->curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl->curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl->curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl->curl_easy_setopt(e, CURLOPT_UNRESTRICTED_AUTH, 0L);
    // Keeps the library from using signals for its timeouts, which don't go together with several
    // threads.
    curl->curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    // Without this an HTTP error page would be written to the device as if it were the file, and a
    // 404 would end as a success.
    curl->curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl->curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl->curl_easy_setopt(e, CURLOPT_CAINFO, caFile.constData());
    curl->curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeout.count()));
    curl->curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Less than 1 byte a second for this long ends the transfer as timed out. The library counts
    // whole seconds, so 2500 becomes 2, and 400 becomes 0 and is raised to 1, since 0 would switch
    // the check off.
    curl->curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(std::max<long long>(1, request.stallTimeout.count() / 1000)));
    // Without a user nothing is set, not even a password, and the library logs in to FTP as
    // anonymous.
    if (!request.user.isEmpty()) {
        curl->curl_easy_setopt(e, CURLOPT_USERNAME, user.constData());
        curl->curl_easy_setopt(e, CURLOPT_PASSWORD, password.constData());
    }
    // The progress function is called only when this is 0; the library's default is 1.
    curl->curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl->curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &reportProgress);
    curl->curl_easy_setopt(e, CURLOPT_XFERINFODATA, &job);
    // The commands after the session changed into the folder (nothing is moved).
    struct curl_slist* commandList = nullptr;
    std::vector<QByteArray> commandBytes;
    // Holds the variable by reference, so it frees the list as it stands at the end, also when
    // building it breaks off halfway.
    const auto freeCommands = qScopeGuard([&] {
        if (commandList)
            curl->curl_slist_free_all(commandList);
    });
    const QByteArray listCommand = commands.isEmpty() ? QByteArray() : commands.front().toUtf8();
    if (direction == Direction::Down || direction == Direction::List) {
        curl->curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeData);
        curl->curl_easy_setopt(e, CURLOPT_WRITEDATA, &job);
        if (direction == Direction::List) {
            // No command means names only (NLST); otherwise the given one, such as MLSD, is sent
            // in place of the library's own LIST.
            if (listCommand.isEmpty())
                curl->curl_easy_setopt(e, CURLOPT_DIRLISTONLY, 1L);
            else
                curl->curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, listCommand.constData());
        }
    } else if (direction == Direction::Up) {
        curl->curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
        curl->curl_easy_setopt(e, CURLOPT_READFUNCTION, &readData);
        curl->curl_easy_setopt(e, CURLOPT_READDATA, &job);
        // Only what lies after the current position is sent: a file of 1000 bytes at position 200
        // announces 800. A sequential device can't tell its length, so the library sends until
        // readData() returns 0.
        if (!device->isSequential())
            curl->curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(device->size() - device->pos()));
    } else {
        curl->curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        curl->curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &discardData);
        for (const QString& c : commands) {
            commandBytes.push_back(c.toUtf8());
            // The append returns null when it fails and leaves the old list as it was. Assigning
            // the result straight to commandList would lose that list before the guard could free
            // it.
            struct curl_slist* longer = curl->curl_slist_append(commandList, commandBytes.back().constData());
            if (!longer) {
                result.errorText = QStringLiteral("knjižnica za prenos se ne zažene");
                return result;
            }
            commandList = longer;
        }
        // These run after the session has changed into the folder, which is why the commands can
        // use bare names.
        if (commandList)
            curl->curl_easy_setopt(e, CURLOPT_POSTQUOTE, commandList);
    }

    curl->curl_multi_add_handle(multi.get(), e);
    {
        // From here on abort() can wake the loop.
        const std::lock_guard lock(mutex_);
        multi_ = multi.get();
    }
    CURLcode code = CURLE_OK;
    bool done = false;
    // Each round lets the library do what it can without waiting, then collects its end message,
    // and only then waits for the network. The flag is read before each round, so a wakeup takes
    // effect at once.
    while (!done && !aborted_) {
        int running = 0;
        if (curl->curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        int queued = 0;
        while (CURLMsg* message = curl->curl_multi_info_read(multi.get(), &queued))
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                done = true;
            }
        if (!done && running == 0)
            done = true;
        if (!done)
            curl->curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
    }
    {
        // Cleared under the lock before the handle goes out of scope, so that abort() can't wake
        // one already destroyed.
        const std::lock_guard lock(mutex_);
        multi_ = nullptr;
    }
    // Read while the handle still holds the finished transfer; the causes and the check for a
    // missing file below need the code.
    curl->curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.status);
    if (direction == Direction::Size && code == CURLE_OK) {
        // Stays -1 when the server doesn't give a length, so an unknown size differs from an empty
        // file.
        curl_off_t length = -1;
        curl->curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        result.size = std::int64_t(length);
    }
    curl->curl_multi_remove_handle(multi.get(), e);
    result.bytes = job.bytes;

    // Decided by `done` and not by aborted_: a transfer that finished just before the abort still
    // counts by its real outcome. Bytes moved so far are reported in either case.
    if (!done) {
        result.outcome = TransferOutcome::Aborted;
        result.errorText = QStringLiteral("prenos je bil prekinjen");
        return result;
    }
    if (code == CURLE_OK && !job.deviceFailed) {
        result.outcome = TransferOutcome::Completed;
        return result;
    }
    result.outcome = TransferOutcome::Failed;
    // A deletion or rename whose file is not there: the server's 550 to the command.
    result.missing = code == CURLE_REMOTE_FILE_NOT_FOUND ||
                     (direction == Direction::Command && code == CURLE_QUOTE_ERROR && result.status == 550) ||
                     (code == CURLE_HTTP_RETURNED_ERROR && result.status == 404);
    // The device's own error goes first, because the library only knows that a callback stopped
    // it, not that a disk was full, for instance.
    if (job.deviceFailed)
        result.errorText = (direction == Direction::Down ? QStringLiteral("lokalne datoteke ni mogoče zapisati: %1")
                                                         : QStringLiteral("lokalne datoteke ni mogoče brati: %1"))
                               .arg(device->errorString());
    else
        // The library's own words after the cause, for whoever looks further.
        result.errorText = causeOf(code, result.status) + QStringLiteral(" (") +
                           shownText(QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl->curl_easy_strerror(code))
                                         .trimmed()) +
                           u')';
    // The library's text can quote what was sent. The check for an empty password is needed
    // because replacing an empty text would put the stars between all the characters.
    if (!password.isEmpty())
        result.errorText.replace(request.password, QStringLiteral("***"));
    return result;
}

}  // namespace platform
