/*
 * Copies the partner held in the SFPARTN buffer into a SFPARTFIN record, renaming, converting and
 * cutting fields where the two layouts differ. writeMirror prepares the SFPARTFIN buffer first,
 * empty for an insert or fetched by code for a change, and only then lets fillMirror overwrite the
 * mapped fields, so the rest of a changed record stays as it was. Everything runs on the shared
 * record buffers of one context, so the SFPARTN buffer must already hold the partner when
 * writeMirror is called.
 */
#include "partners/partnermirror.h"

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"

namespace partners {

using namespace platform::data;

namespace {

void report(const QString& text, const FileError& error, QWidget* parent)
{
    platform::showMessage(QStringLiteral(" OPOZORILO"),
                          QStringLiteral("%1%2 - %3").arg(text).arg(error.code).arg(error.text),
                          platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, parent);
}

// The partner's first account (lowest account code), or an empty record.
Record firstAccount(DataContext& context, std::int64_t partner)
{
    FileAccess& accounts = *context.file(u"SFPARRA");
    const auto saved = accounts.saveBuffer();
    const auto position = accounts.savePosition();
    accounts.record().clear();
    accounts.record().setInteger(u"SIFRAPARTNERJA", partner);
    accounts.record().setInteger(u"SIFRAPOSLOVNEGARACUNA", 0);
    // Copied for its field layout and then cleared, so a partner without accounts yields an empty
    // record that fillMirror can read like any other.
    Record found = accounts.record();
    found.clear();
    // Positioned at account code 0, next() gives the partner's lowest account, or a record of
    // another partner when it has none; the comparison turns that one away.
    if (accounts.setPosition(u"SFPARRA:SIFRAKLJUC") == Status::Ok && accounts.next(Report::Quiet) == Status::Ok &&
        accounts.record().integer(u"SIFRAPARTNERJA") == partner)
        found = accounts.record();
    accounts.restorePosition(position);
    accounts.restoreBuffer(saved);
    return found;
}

}  // namespace

void fillMirror(DataContext& context)
{
    const Record& p = context.file(u"SFPARTN")->record();
    Record& m = context.file(u"SFPARTFIN")->record();
    for (const char16_t* same : {u"NAZIV", u"NAZIV2", u"NASLOV", u"NASLOV2", u"TELEFON", u"TELEFAKS", u"EMAIL", u"WWW",
                                 u"ODGOVORNAOSEBA", u"DRZAVAOZNAKA", u"DAVCNASTEVILKA", u"DNIVALUTE", u"ZACETEKVALUTE",
                                 u"BONITETA"})
        m.set(same, p.value(same));
    m.setText(u"GSM", p.text(u"TELEFON2"));
    m.setText(u"POSTA",
              (platform::clipped(p.text(u"POSTNASTEVILKA")) + QStringLiteral("  ") + platform::clipped(p.text(u"KRAJ")))
                  .left(30));
    const QString countryName = platform::clipped(p.text(u"NAZIVDRZAVE"));
    m.setText(u"DRZAVA", (countryName.isEmpty() ? p.text(u"DRZAVA") : countryName).left(20));
    // Any other mark, such as "P", leaves DDV alone: a change keeps the stored value, an insert
    // the one of the cleared buffer.
    const QString vat = p.text(u"DDV").trimmed();
    if (vat == u"D")
        m.setInteger(u"DDV", 1);
    else if (vat == u"N")
        m.setInteger(u"DDV", 0);
    m.setText(u"MATICNASTEVILKA", p.text(u"MATICNASTEVILKA").left(10));
    m.setText(u"SIFRADEJAVNOSTI", p.text(u"SIFRADEJAVNOSTI").left(12));
    m.setDecimal(u"USTANOVNIKAPITAL", p.decimal(u"OSNOVNIKAPITAL"));
    m.setInteger(u"DEVIZA", p.integer(u"SIFRAKIS"));
    m.setText(u"UPORABNIK", p.text(u"SKUPINA").trimmed() == u"1" ? QStringLiteral("1") : QStringLiteral("0"));
    const Record account = firstAccount(context, p.integer(u"SIFRA"));
    const QString number = account.text(u"STEVILKARACUNA");
    m.setText(u"SEDEZ", number.left(5));
    // A dash after the fifth character is skipped: "12345-6789012345" gives SEDEZ "12345" and
    // PARTIJA "6789012345", and so does the same number without the dash. The size test comes
    // first because number[5] needs at least six characters.
    m.setText(u"PARTIJA", number.mid(number.size() > 5 && number[5] == u'-' ? 6 : 5, 10));
    m.setText(u"SKLIC", account.text(u"BIC"));
    m.setText(u"KONTOKUPCA", QString::number(account.integer(u"SIFRAPU")));
}

bool writeMirror(DataContext& context, MirrorWrite what, std::uint32_t codeAtOpening, QWidget* parent)
{
    FileAccess& mirror = *context.file(u"SFPARTFIN");
    const std::int64_t code = context.file(u"SFPARTN")->record().integer(u"SIFRA");
    mirror.record().clear();  // not primed: the accounting program's own values stay its own
    if (what == MirrorWrite::Insert) {
        mirror.record().setInteger(u"SIFRA", code);
        fillMirror(context);
        // Set on insert only and not part of fillMirror, so later changes keep whatever value the
        // record has by then.
        mirror.record().setInteger(u"TECAJ", 2);
        if (mirror.add() == Status::Ok)
            return true;
        report(QStringLiteral("Napaka pri dodajanju podatkov partnerja v finančno datoteko!||"), mirror.lastError(),
               parent);
        return false;
    }
    // The mirror still carries the code from before the change: a partner recoded from 12 to 15 is
    // fetched as 12 and receives 15 just before put().
    mirror.record().setInteger(u"SIFRA", codeAtOpening);
    if (mirror.fetch(u"SFPARTFIN:SIFRAKLJUC", Report::Quiet) != Status::Ok) {
        report(what == MirrorWrite::Change
                   ? QStringLiteral("Napaka pri branju podatkov partnerja v finančni datoteki - podatki niso bili "
                                    "ažurirani !||")
                   : QStringLiteral("Napaka pri branju podatkov partnerja v finančni datoteki - zapis ni bil "
                                    "pobrisan !||"),
               mirror.lastError(), parent);
        return true;  // the partner's own change stands
    }
    if (what == MirrorWrite::Delete) {
        if (mirror.erase() == Status::Ok)
            return true;
        report(QStringLiteral("Napaka pri brisanju zapisa partnerja v finančni datoteki!||"), mirror.lastError(), parent);
        return false;
    }
    mirror.record().setInteger(u"SIFRA", code);
    fillMirror(context);
    if (mirror.put() == Status::Ok)
        return true;
    report(QStringLiteral("Napaka pri ažuriranju podatkov partnerja v finančni datoteki!||"), mirror.lastError(),
           parent);
    return false;
}

}  // namespace partners
