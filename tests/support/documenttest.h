#pragma once
// A fixture for the document windows (delivery notes, invoices, their prints): the
// window fixture with the settings file of the window context, the program's globals
// given back when the test ends, and window procedures a test takes away put back.
// Header only: the test programs that use it link the shell.

#include <memory>
#include <utility>
#include <vector>

#include <QString>

#include "platform/config/inifile.h"
#include "platform/config/settings.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "support/documentrecords.h"
#include "support/windowtest.h"

namespace testsupport {

class DocumentWindowTest : public WindowTest {
protected:
    DocumentWindowTest() : saved_(shell::globals())
    {
        context_.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
    }
    ~DocumentWindowTest() override
    {
        shell::globals() = saved_;
        // What another part of the test program installed is there again.
        for (auto it = installedHere_.rbegin(); it != installedHere_.rend(); ++it)
            shell::installWindowProcedure(it->first, it->second);
    }

    // The settings file of the window context.
    QString ini() const { return folder_.file(QStringLiteral("kal.ini")); }

    // A partner with a VAT mark ("D", "N") and e-invoices (SIFRAKIS, 0: none).
    void partner(int code, const char* name, const char* vat, int eInvoices)
    {
        add(u"SFPARTN",
            fieldsOf(Partner{.code = code, .name = QString::fromUtf8(name), .vat = vat, .eInvoices = eInvoices}));
    }

    // No window under a name until the test ends.
    void uninstall(const QString& name)
    {
        const platform::ui::WindowProcedure* before = shell::windowProcedure(name);
        installedHere_.emplace_back(name, before ? *before : platform::ui::WindowProcedure{});
        shell::installWindowProcedure(name, {});
    }

    shell::Globals saved_;
    std::vector<std::pair<QString, platform::ui::WindowProcedure>> installedHere_;
};

}  // namespace testsupport
