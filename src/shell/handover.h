#pragma once
// The names under which one window hands a value to another in WindowContext::values,
// each written once here: the names of the old globals ("GLO:StevilkaDokumenta").
// A window that gives a value a meaning of its own (a report's "GLO:CHECKBOX1" is its
// own option) names that meaning next to its code and refers to the key here.

#include <QString>

namespace shell::handover {

// The document a window works on or starts another on.
inline const QString VrstaProdaje = QStringLiteral("GLO:VrstaProdaje");
inline const QString OznakaDokumenta = QStringLiteral("GLO:OznakaDokumenta");
inline const QString OznakaSfvrpromDokumenta = QStringLiteral("GLO:OznakaSfvrpromDokumenta");
inline const QString VrstaPrometa = QStringLiteral("GLO:VrstaPrometa");
inline const QString VrsPromZaPrenos = QStringLiteral("GLO:VrsPromZaPrenos");
inline const QString Enota = QStringLiteral("GLO:Enota");
inline const QString EnotaVnos = QStringLiteral("GLO:EnotaVnos");
inline const QString StevilkaDokumenta = QStringLiteral("GLO:StevilkaDokumenta");
inline const QString FilterDokumenta = QStringLiteral("GLO:FilterDokumenta");
inline const QString STDOKUMZAPRENOS = QStringLiteral("GLO:STDOKUMZAPRENOS");
inline const QString DATUM = QStringLiteral("GLO:DATUM");
inline const QString DATUMRACUNA = QStringLiteral("GLO:DATUMRACUNA");
inline const QString SifraStranke = QStringLiteral("GLO:SifraStranke");
inline const QString PopustOdstotekPrej = QStringLiteral("GLO:PopustOdstotekPrej");
inline const QString DobavnicaZaVracilo = QStringLiteral("GLO:DobavnicaZaVracilo");
inline const QString DatumDobavniceZaVracilo = QStringLiteral("GLO:DatumDobavniceZaVracilo");
inline const QString SIFRAOPOMBE = QStringLiteral("GLO:SIFRAOPOMBE");

// A product, partner or group chosen in one window for another.
inline const QString ODEAN = QStringLiteral("GLO:ODEAN");
inline const QString DOEAN = QStringLiteral("GLO:DOEAN");
inline const QString ARTIKEL = QStringLiteral("GLO:ARTIKEL");
inline const QString ZapriPoKartici = QStringLiteral("GLO:ZapriPoKartici");
inline const QString SifraIzbranegaPartnerja = QStringLiteral("GLO:SifraIzbranegaPartnerja");
inline const QString NazivIzbranegaPartnerja = QStringLiteral("GLO:NazivIzbranegaPartnerja");
inline const QString OdSkupine = QStringLiteral("GLO:OdSkupine");
inline const QString DoSkupine = QStringLiteral("GLO:DoSkupine");
inline const QString STEVEC = QStringLiteral("GLO:STEVEC");
inline const QString TEKST = QStringLiteral("GLO:TEKST");

// A period and ranges chosen for a list or report.
inline const QString OdSifreStranke = QStringLiteral("GLO:OdSifreStranke");
inline const QString OdDatuma = QStringLiteral("GLO:OdDatuma");
inline const QString DoDatuma = QStringLiteral("GLO:DoDatuma");
inline const QString ODSIFRE = QStringLiteral("GLO:ODSIFRE");
inline const QString DOSIFRE = QStringLiteral("GLO:DOSIFRE");
inline const QString ODPOSTE = QStringLiteral("GLO:ODPOSTE");
inline const QString DOPOSTE = QStringLiteral("GLO:DOPOSTE");
inline const QString IzbranoSTRM = QStringLiteral("GLO:IzbranoSTRM");
inline const QString ODNAZIVA = QStringLiteral("GLO:ODNAZIVA");
inline const QString DONAZIVA = QStringLiteral("GLO:DONAZIVA");

// A report's options: each report gives them its own meanings.
inline const QString CHECKBOX1 = QStringLiteral("GLO:CHECKBOX1");
inline const QString CHECKBOX2 = QStringLiteral("GLO:CHECKBOX2");
inline const QString CHECKBOX3 = QStringLiteral("GLO:CHECKBOX3");
inline const QString CHECKBOX4 = QStringLiteral("GLO:CHECKBOX4");
inline const QString CHECKBOX5 = QStringLiteral("GLO:CHECKBOX5");
inline const QString SORT = QStringLiteral("GLO:SORT");
inline const QString NAZIVIZPISA = QStringLiteral("GLO:NAZIVIZPISA");

// Figures a line form shows of the product it is on.
inline const QString ZADNJANABCENA = QStringLiteral("GLO:ZADNJANABCENA");
inline const QString TRENUTNAZALOGAIZDELKA = QStringLiteral("GLO:TRENUTNAZALOGAIZDELKA");
inline const QString TRENUTNANAROCENAZALOGA = QStringLiteral("GLO:TRENUTNANAROCENAZALOGA");

}  // namespace shell::handover
