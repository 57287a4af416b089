#pragma once
// OknoRekonstrukcijaZalogIzdelka " REKONSTRUKCIJA ": the window of the stock
// reconstruction, called by the product list (F10) with the highlighted product's code
// in the call's values ("GLO:ARTIKEL"). The warehouse (the main one at opening; 0 is
// taken, a code no warehouse has opens BrowseSFENOTE), the product (blank: every
// product; a code no product has is refused) and the two boxes belong to the window.
// " POTRDI" with warehouse 0 puts the focus back on the warehouse; otherwise the window
// closes and two passes run on a worker, one after the other, each with its progress
// window ("Processing Records"): the line check ProcesPrometTest over every goods line of
// the warehouse, whatever product was chosen, and once it has ended (however it ended)
// the reconstruction RekonstrukcijaZalogIzPrometa, which rebuilds from the lines as the
// check left them; the check's cases are rows of the run's work table (TmpPrint). Then
// the closing message: "Rekonstrukcija zalog za izdelek " ... " je končana.", or after a
// cancel the product it stopped after.

#include <memory>

#include <QObject>
#include <QString>
#include <QVariantMap>

#include "platform/report/optionwindow.h"
#include "platform/report/pass.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"
#include "stock/linecheck.h"
#include "stock/stockrebuild.h"
#include "stock/workrun.h"

namespace stock {

namespace rebuildkey {
inline const QString& Enota = shell::handover::Enota;
inline const QString& Artikel = shell::handover::ARTIKEL;
inline const QString TudiStoritev = QStringLiteral("GLO:REKTUDISTORITEV");
inline const QString TudiZakljMesec = QStringLiteral("GLO:TUDIZAZAKLJMESEC");
}  // namespace rebuildkey

inline const QString kOknoRekonstrukcijaZalogIzdelka = QStringLiteral("OknoRekonstrukcijaZalogIzdelka");
platform::report::OptionWindowDeclaration oknoRekonstrukcijaOptions(platform::ui::WindowContext& context);

class OknoRekonstrukcijaZalogIzdelkaWindow : public platform::report::OptionWindow {
    Q_OBJECT

public:
    explicit OknoRekonstrukcijaZalogIzdelkaWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
    // " POTRDI": warehouse 0 or a product no record has keeps the window open.
    void confirm();
};

void OknoRekonstrukcijaZalogIzdelka(platform::ui::WindowContext& context, platform::ui::Request request,
                                    platform::ui::Continuation done);

// The reconstruction's options from a window's values.
RebuildOptions rebuildOptionsOf(const QVariantMap& values);

// One run: the check's pass and then the reconstruction's, each with its progress
// window, the cases' list, the closing message. It deletes itself once the message was
// answered.
class RebuildRun : public WorkRun {
    Q_OBJECT

public:
    RebuildRun(platform::ui::WindowContext& caller, const QVariantMap& values);
    // Starts the check's pass; the reconstruction's starts when it has ended.
    void run();
    const RebuildResult& result() const { return *result_; }

private:
    void passEnded() override;
    void finish() override;

    std::shared_ptr<LineCheckResult> check_;
    std::shared_ptr<RebuildResult> result_;
};

// Installs the window under its procedure name for the product list.
void installStockRebuild();

}  // namespace stock
