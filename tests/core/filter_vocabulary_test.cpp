#include "data/models/modality.h"
#include "data/models/war_type_filter.h"

#include <gtest/gtest.h>

namespace filter_vocabulary_test {

TEST(WarTypeFilter, FromStringReadsAliasesWireTextsAndNames)
{
    struct Case {
        QString text;
        WarTypeFilter expected;
    } cases[] = {
        {QString(), WarTypeFilter::all},
        {QStringLiteral(""), WarTypeFilter::all},
        {QStringLiteral("  cwl  "), WarTypeFilter::league},
        {QStringLiteral("CWL"), WarTypeFilter::league},
        {QStringLiteral("friendly"), WarTypeFilter::competitive},
        {QStringLiteral("Esport"), WarTypeFilter::competitive},
        {QStringLiteral("regular"), WarTypeFilter::random},
        {QStringLiteral("NORMAL"), WarTypeFilter::random},
        {QStringLiteral("RANDOM"), WarTypeFilter::random},
        {QStringLiteral("competitive"), WarTypeFilter::competitive},
        {QStringLiteral("\tLeague\n"), WarTypeFilter::league},
        {QStringLiteral("ALL"), WarTypeFilter::all},
        {QStringLiteral("LEGEND_1"), WarTypeFilter::all},
        {QStringLiteral("war"), WarTypeFilter::all},
        {QStringLiteral("C W L"), WarTypeFilter::all},
    };
    for (const auto &c : cases)
        EXPECT_EQ(war_type_filter::fromString(c.text), c.expected) << c.text.toStdString();
}

TEST(WarTypeFilter, WireTextNameAndPrintedFormRoundTrip)
{
    struct Case {
        WarTypeFilter value;
        const char *wire;
        const char *name;
    } cases[] = {
        {WarTypeFilter::all, nullptr, "all"},
        {WarTypeFilter::random, "RANDOM", "random"},
        {WarTypeFilter::competitive, "COMPETITIVE", "competitive"},
        {WarTypeFilter::league, "LEAGUE", "league"},
    };
    for (const auto &c : cases) {
        const QString wire = war_type_filter::wireText(c.value);
        if (c.wire)
            EXPECT_EQ(wire, QLatin1String(c.wire));
        else
            EXPECT_TRUE(wire.isNull());
        EXPECT_EQ(war_type_filter::name(c.value), QLatin1String(c.name));
        EXPECT_EQ(war_type_filter::toString(c.value),
                  QStringLiteral("WarTypeFilter.") + QLatin1String(c.name));
        // A stored wire text (the key is absent for all) reads back as the same value.
        EXPECT_EQ(war_type_filter::fromString(wire), c.value);
    }
}

TEST(Modality, FromStringMatchesWireTextsAfterUpperCasingAndHyphens)
{
    struct Case {
        QString text;
        std::optional<Modality> expected;
    } cases[] = {
        {QString(), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("esport"), Modality::esport},
        {QStringLiteral("NORMAL"), Modality::normal},
        {QStringLiteral("LEGEND_1"), Modality::legend1},
        {QStringLiteral("legend-1"), Modality::legend1},
        {QStringLiteral("Legend-2"), Modality::legend2},
        {QStringLiteral("legend_3"), Modality::legend3},
        {QStringLiteral("legend1"), std::nullopt},
        {QStringLiteral(" esport"), std::nullopt},
        {QStringLiteral("LEGEND_4"), std::nullopt},
        {QStringLiteral("RANDOM"), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modality::fromString(c.text), c.expected) << c.text.toStdString();
}

TEST(Modality, WireTextNameIndexAndPrintedForm)
{
    struct Case {
        Modality value;
        const char *wire;
        const char *name;
        int index;
    } cases[] = {
        {Modality::normal, "NORMAL", "normal", 0},     {Modality::esport, "ESPORT", "esport", 1},
        {Modality::legend1, "LEGEND_1", "legend1", 2}, {Modality::legend2, "LEGEND_2", "legend2", 3},
        {Modality::legend3, "LEGEND_3", "legend3", 4},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(modality::wireText(c.value), QLatin1String(c.wire));
        EXPECT_EQ(modality::name(c.value), QLatin1String(c.name));
        EXPECT_EQ(modality::index(c.value), c.index);
        EXPECT_EQ(modality::toString(c.value), QStringLiteral("Modality.") + QLatin1String(c.name));
        EXPECT_EQ(modality::fromString(modality::wireText(c.value)), c.value);
        EXPECT_EQ(modality::fromName(QLatin1String(c.name)), c.value);
    }
    EXPECT_EQ(modality::fromName(QStringLiteral("LEGEND_1")), std::nullopt);
    EXPECT_EQ(modality::fromName(QString()), std::nullopt);
}

} // namespace filter_vocabulary_test
