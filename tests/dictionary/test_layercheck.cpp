// The data-file layer's own check of the definitions: every key, link and rule
// names fields and files that exist, as the layer will use them.

#include <gtest/gtest.h>

#include "dictionary/dictionary.h"
#include "platform/data/dictionary.h"

TEST(DictionaryLayerCheck, TheLayerFindsNothingWrongInTheDefinitions)
{
    const platform::data::Dictionary dictionary(dictionary::files());
    const auto problems = dictionary.problems();
    for (const auto& p : problems)
        ADD_FAILURE() << p.toStdString();
    EXPECT_TRUE(problems.empty());
}
