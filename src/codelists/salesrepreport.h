#pragma once
// The printed code list of sales representatives (SFPRODAJ).
//
// The option window OknoIzpisaReferentov is called from a window (the list of
// representatives) in that window's context. It shows the order and the title,
// and "&Tiskaj [F5]" puts them into the context's values under the names of the
// old globals ("GLO:SORT", "GLO:NAZIVIZPISA") and starts the report
// IzpisSifrantReferentov, which copies those values when it starts: the report
// runs on a worker of its own with a progress window and ends in the preview.
// The window answers Completed when it started the report, Cancelled otherwise.
//
//     OknoIzpisaReferentov(context, Request::None, [](Response r) { ... });

#include <QDialog>
#include <QString>
#include <QVariantMap>

#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"

class QButtonGroup;
class QLineEdit;

namespace codelists {

// Keys of WindowContext::values for the options of a report.
namespace reportkey {
inline const QString Sort = QStringLiteral("GLO:SORT");                // 1 by name, 2 by code
inline const QString NazivIzpisa = QStringLiteral("GLO:NAZIVIZPISA");  // the report's title line
}  // namespace reportkey

// What the option window shows and keeps.
class SalesRepReportOptions {
public:
    static constexpr int kByName = 1;
    static constexpr int kByCode = 2;
    static constexpr int kTitleLength = 100;

    // The order the values hold (by name when they hold none; another report's value
    // other than 1 or 2 is shown as no choice), and the report's own title: a title
    // typed for an earlier print is not kept.
    explicit SalesRepReportOptions(const QVariantMap& values);

    int sort() const { return sort_; }
    void setSort(int sort) { sort_ = sort; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title.left(kTitleLength); }

    // "&Tiskaj [F5]": the choices into the values.
    void storeInto(QVariantMap& values) const;

private:
    int sort_ = kByName;
    QString title_;
};

// The window "  IZPIS ŠIFRANTA REFERENTOV / PRODAJALCEV": the order " Razvrščanje"
// and the entry "Naziv izpisa:". It keeps its place and size in the section
// "OknoIzpisaReferentov" of the context's settings; it is accepted once its choices
// are in the context's values.
class OknoIzpisaReferentovWindow : public QDialog {
    Q_OBJECT

public:
    explicit OknoIzpisaReferentovWindow(platform::ui::WindowContext& context, QWidget* parent = nullptr);
    ~OknoIzpisaReferentovWindow() override;

    const SalesRepReportOptions& options() const { return options_; }

    // "&Tiskaj [F5]" (also F5).
    void print();
    void done(int result) override;

private:
    platform::ui::WindowContext& context_;
    SalesRepReportOptions options_;
    QButtonGroup* order_;
    QLineEdit* title_;
    int ticket_ = 0;  // among the context's open windows
};

// The option window as a window procedure (the request is not used).
void OknoIzpisaReferentov(platform::ui::WindowContext& context, platform::ui::Request request,
                          platform::ui::Continuation done);

// The report over every representative, in the order and with the title of the
// values it is started with, and the firm's name, address and today's date as the
// program's globals hold them now.
platform::report::ReportProcedure izpisSifrantReferentov();
// Starts the report for the context's window, which its progress and preview
// windows belong to.
void IzpisSifrantReferentov(platform::ui::WindowContext& context);

}  // namespace codelists
