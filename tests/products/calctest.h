#pragma once
// The fixture of the price calculators' tests: the real data files with VAT rates
// 22 % (code 1) and 9.5 % (code 2), and the shared values of the price calculations
// saved and given back around each test.

#include <QApplication>
#include <QWidget>

#include "platform/core/decimal.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace calctest {

inline platform::Decimal dec(const char* text)
{
    return platform::Decimal::parse(text).value();
}

class CalcTest : public testsupport::WindowTest {
protected:
    CalcTest() : saved_(shell::globals())
    {
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{1}}, {u"STOPNJADDV", dec("22")}});
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{2}}, {u"STOPNJADDV", dec("9.5")}});
    }
    ~CalcTest() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        QApplication::processEvents();
        shell::globals() = saved_;
    }

    shell::Globals& shared() { return shell::globals(); }

private:
    shell::Globals saved_;
};

}  // namespace calctest
