#pragma once
// The period a turnover list shows above its rows: its first and last date, each with
// its tip.

#include <gtest/gtest.h>

#include <QLabel>
#include <QString>
#include <QWidget>

namespace turnovertest {

// `prefix` + "From" and + "To" in `window` show `from` and `to` with their tips.
inline void expectPeriodDates(const QWidget& window, const char* prefix, const char* from, const char* to)
{
    const struct {
        const char* suffix;
        const char* shown;
        const char* tip;
    } dates[] = {{"From", from, "Začetni datum"}, {"To", to, "Končni datum"}};
    for (const auto& d : dates) {
        const QString name = QString::fromLatin1(prefix) + QString::fromLatin1(d.suffix);
        const QLabel* l = window.findChild<QLabel*>(name);
        ASSERT_NE(l, nullptr) << name.toStdString();
        EXPECT_EQ(l->text(), QString::fromUtf8(d.shown)) << name.toStdString();
        EXPECT_EQ(l->toolTip(), QString::fromUtf8(d.tip)) << name.toStdString();
    }
}

}  // namespace turnovertest
