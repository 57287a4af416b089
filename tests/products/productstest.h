#pragma once
// What the tests of product groups share: groups A to D (A with supplier 7 among its
// subgroups), partners 7, 65535 and 65536 and one with a 40-character name, units 1 to
// 3, and the shared globals put back afterwards.

#include <QApplication>

#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace productstest {

class GroupsTest : public testsupport::WindowTest {
protected:
    static inline const QString kLongName = QStringLiteral("Dobavitelj z zelo dolgim nazivom do štir");

    GroupsTest()
    {
        saved_ = shell::globals();
        shell::globals().PodgrupaDobavitelj = 0;
        const struct {
            int code;
            const char* name;
        } groups[] = {{1, "A skupina"}, {2, "B skupina"}, {3, "C skupina"}, {4, "D skupina"}};
        for (const auto& g : groups)
            addGroup(g.code, QString::fromUtf8(g.name));
        addSubgroup(1, 7, QStringLiteral("Dobavitelj 7"));
        addSubgroup(1, 8, QStringLiteral("Ena podskupina"));
        addSubgroup(2, 1, QStringLiteral("B ena"));
        const struct {
            std::int64_t code;
            QString name;
        } partners[] = {{7, QStringLiteral("Dobavitelj 7")},
                        {65535, QStringLiteral("Zadnji, ki gre")},
                        {65536, QStringLiteral("Prvi, ki ne gre")},
                        {300, kLongName}};
        for (const auto& p : partners)
            add(u"SFPARTN", {{u"SIFRA", p.code}, {u"NAZIV", p.name}});
        for (int unit = 1; unit <= 3; ++unit)
            add(u"SFENOTE", {{u"ENOTA", std::int64_t{unit}}, {u"NAZIV", QStringLiteral("Enota %1").arg(unit)},
                             {u"TIP", QStringLiteral("V")}});
    }
    ~GroupsTest() override { shell::globals() = saved_; }

    void addGroup(int code, const QString& name)
    {
        add(u"SFGRUPE", {{u"SIFRA", std::int64_t{code}}, {u"NAZIV", name}});
    }
    void addSubgroup(int group, int code, const QString& name)
    {
        add(u"SFPODGRU", {{u"SIFRA", std::int64_t{group}}, {u"PODSIFRA", std::int64_t{code}}, {u"NAZIV", name}});
    }

    // "group/code name" of every subgroup, in the order of groups and codes.
    QStringList subgroups() const
    {
        return sqlRows(QStringLiteral("SELECT sifra || '/' || podsifra || ' ' || rtrim(naziv) FROM sfpodgru "
                                      "ORDER BY sifra, podsifra"));
    }
    QStringList groupRows() const
    {
        return sqlRows(QStringLiteral("SELECT sifra || ' ' || rtrim(naziv) FROM sfgrupe ORDER BY sifra"));
    }

    // The list of the picker window open in the program (one at a time here).
    static platform::ui::ListController* openPicker()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* view = w->findChild<platform::ui::ListView*>();
                view && w->isVisible() && !view->controller().isClosed())
                return &view->controller();
        return nullptr;
    }

    shell::Globals saved_;
};

}  // namespace productstest
