#pragma once
// The console program's reply to a fiscal request, "VPRac" + invoice number + ".TXT"
// in the exchange folder, Windows-1250 lines:
//   1  ZOI, or a text beginning with "NP" (any case) when none was computed
//   2  EOR, or a text beginning with "NP" when none was obtained
//   3  empty on success, else what went wrong
//
// The reply is named by the invoice number alone, which an earlier exchange of the same
// number (of another kind, or a failed try) may have left: before the console starts,
// any reply of that name goes into the folder "Arhiv" of the exchange folder with the
// date and time in its name, and afterwards only a reply written after the request is
// read. A ZOI is 32 hexadecimal digits, an EOR a UUID (8-4-4-4-12 hexadecimal digits
// with hyphens); marks of any other form make the reply malformed: nothing of it is
// stored, and the exchange archives it as a stale reply. Only the start of the file is
// read (kReplyBytes), each line at most 4096 bytes of it; an error line is shown with
// control characters as "?" and cut to kFailureLength characters.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace invoices {

struct FiscalReply {
    enum class State : std::uint8_t {
        Confirmed,  // ZOI and EOR
        Refused,    // the reply says why there are none ("NP", an error line)
        Malformed,  // a mark of another form: nothing to store
        Missing,    // no reply (none, empty, older than the request, unreadable)
    };
    State state = State::Missing;
    QString zoi;      // as read (without trailing blanks); empty unless Confirmed
    QString eor;
    QString failure;  // what the result message says after " Opis: "
    QString message;  // for Missing: the reading's own message ("Napaka v ...")

    bool confirmed() const { return state == State::Confirmed; }
};

inline constexpr int kZoiLength = 32;
inline constexpr int kEorLength = 36;
inline constexpr qsizetype kFailureLength = 400;  // of the error line
inline constexpr qint64 kReplyBytes = 64 * 1024;  // of the reply file

// The reply's text read.
FiscalReply readFiscalReply(const QByteArray& bytes);

// The reply file `path`, accepted only when it was written at or after `requestWritten`.
FiscalReply readFiscalReplyFile(const QString& path, const QDateTime& requestWritten);

// Moves a reply left at `path` into "Arhiv" beside it, named
// "<base>_<yyyyMMdd_hhmmsszzz>.<suffix>"; true when there was none or it was moved
// (`archivedAs` gets its new path then). `error` gets the reason otherwise.
bool archiveStaleReply(const QString& path, const QDateTime& now, QString* error, QString* archivedAs = nullptr);

}  // namespace invoices
