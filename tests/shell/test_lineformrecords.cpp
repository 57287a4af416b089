// The call of a document line form: the document and the family's own values by value
// in the context's values under the family's prefix, read back and removed again.

#include <gtest/gtest.h>

#include <QVariantMap>

#include "shell/lineformrecords.h"
#include "stock/stockposting.h"

namespace test_lineformrecords {

using Id = stock::DocumentId;

TEST(LineFormCallTest, TheDocumentGoesUnderTheFamilysPrefixAndComesBackWhole)
{
    QVariantMap values;
    values[QStringLiteral("Nabava:Drugo")] = 7;  // another value of the same prefix stays
    const Id sent{QStringLiteral("V"), 3, QStringLiteral("N"), 11, 42};
    shell::putCalledDocument(values, QStringLiteral("Nabava:"), sent, &Id::stevilka);
    values[shell::callKey(QStringLiteral("Nabava:"), u"Dobavitelj")] = 5u;
    EXPECT_EQ(values.value(QStringLiteral("Nabava:StevilkaDokumenta")).toInt(), 42);
    EXPECT_EQ(values.value(QStringLiteral("Nabava:Enota")).toUInt(), 3u);

    // Another family's prefix finds no document.
    EXPECT_FALSE(shell::calledDocument(values, QStringLiteral("Dobavnica:"), &Id::stevilka).has_value());
    const auto back = shell::calledDocument(values, QStringLiteral("Nabava:"), &Id::stevilka);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->vrstaProdaje, sent.vrstaProdaje);
    EXPECT_EQ(back->enota, sent.enota);
    EXPECT_EQ(back->oznakaDokumenta, sent.oznakaDokumenta);
    EXPECT_EQ(back->vrstaPrometa, sent.vrstaPrometa);
    EXPECT_EQ(back->stevilka, sent.stevilka);

    shell::forgetCall(values, QStringLiteral("Nabava:"), {u"Dobavitelj"});
    EXPECT_EQ(values.keys(), QStringList{QStringLiteral("Nabava:Drugo")});
    EXPECT_FALSE(shell::calledDocument(values, QStringLiteral("Nabava:"), &Id::stevilka).has_value());
}

}  // namespace test_lineformrecords
