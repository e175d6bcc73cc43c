/*
 * Checks bars, stars, badges, scores, pills and avatars by their reported state, their size and
 * grabbed pixels. The animation clock is manual, so a fill or fade moves only when a test advances
 * it, and the palette is fixed to light. host() shows one widget at a time and deletes the one
 * before. The avatar tests replace the loader of the shared image cache with their own coroutines.
 * TearDown therefore restores the language, the loader and the cached pictures as well as the
 * clock, motion and palette.
 */
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "ui/components/identity_marks.h"
#include "ui/components/result_marks.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/image_cache.h"
#include "ui/widgets/network_image.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace result_marks_test {

namespace {

class ResultMarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnimationDriver::setManualTimeForTesting(true);
        motion::setReducedOverride(false);
        m_wasLight = PaletteFlag::isLight();
        PaletteFlag::setLight(true);
    }
    void TearDown() override
    {
        // Widgets are destroyed before the shared settings they draw with are changed back.
        m_host.reset();
        PaletteFlag::setLight(m_wasLight);
        // The language is not saved in SetUp. It goes back to Portuguese whichever one a test
        // ended on.
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
        // The test loaders capture locals of the test body by reference. Those are gone by now, so
        // the loader must not be called again.
        ImageCache::shared().setLoader({});
        // Pictures kept from one test could otherwise answer a request in the next without its
        // loader running.
        ImageCache::shared().clear();
    }

    template <typename W>
    W *host(W *w, int width = 300)
    {
        m_host = std::make_unique<QWidget>();
        auto *box = new QVBoxLayout(m_host.get());
        box->setContentsMargins(0, 0, 0, 0);
        // The alignment keeps w at its own size in the top left corner. Without it the layout
        // would stretch w to the window's width and the checks on exact sizes would fail.
        box->addWidget(w, 0, Qt::AlignLeft | Qt::AlignTop);
        box->addStretch(1);
        m_host->resize(width, 200);
        m_host->show();
        QCoreApplication::processEvents();
        return w;
    }

    std::unique_ptr<QWidget> m_host;
    bool m_wasLight = false;
};

} // namespace

TEST_F(ResultMarks, ResultBarFillsItsShareOverSevenHundredMilliseconds)
{
    struct Case {
        const char *name;
        int good, mid, bad, total;
        // Good, mid and bad together over total, held between 0 and 1: 8 + 4 + 2 of 10 gives 1,
        // and a total of 0 gives 0 instead of a division.
        qreal fraction;
        // Compared only when the fraction is above 0. For an empty bar the widths are checked
        // instead, since segments may still be listed at width 0.
        int segments;
    } cases[] = {
        {"total 0 shows the track only", 3, 1, 0, 0, 0, 2},
        {"counts above total fill the whole track", 8, 4, 2, 10, 1, 3},
        {"three zero counts show an empty track", 0, 0, 0, 10, 0, 0},
        {"one segment", 5, 0, 0, 10, 0.5, 1},
        {"three segments", 4, 2, 2, 10, 0.8, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *bar = new ResultBar(c.good, c.mid, c.bad, c.total);
        bar->setFixedWidth(200);
        host(bar);
        EXPECT_DOUBLE_EQ(bar->fraction(), c.fraction);
        // No time has passed on the manual clock, so showing the bar has started the fill but not
        // moved it.
        EXPECT_EQ(bar->progress(), 0) << "the fill starts empty when first shown";
        // Half of the 700 ms, where the fill must be strictly between empty and its target. The
        // exact value depends on the easing and is not checked.
        AnimationDriver::advanceForTesting(350);
        if (c.fraction > 0) {
            EXPECT_GT(bar->progress(), 0);
            EXPECT_LT(bar->progress(), c.fraction);
        }
        // Makes 750 ms in total, past the end, so the progress must equal the target exactly.
        AnimationDriver::advanceForTesting(400);
        EXPECT_DOUBLE_EQ(bar->progress(), c.fraction);
        const auto segs = bar->segments(200);
        if (c.fraction == 0) {
            for (const auto &s : segs)
                EXPECT_EQ(s.width, 0);
        } else {
            ASSERT_EQ(segs.size(), c.segments);
        }
    }
}

TEST_F(ResultMarks, ResultBarSharesTheFillInProportionWithGapsButNoneAtTheEnd)
{
    // 8 of 10 fill 0.8 of the 200 px. Good takes 4/8 of those 160, mid and bad 2/8 each.
    auto *bar = new ResultBar(4, 2, 2, 10);
    bar->setFixedWidth(200);
    host(bar);
    AnimationDriver::advanceForTesting(800);
    const auto segs = bar->segments(200);
    ASSERT_EQ(segs.size(), 3);
    // 160 px filled: 80, 40, 40, every segment but the last giving up 2 px.
    EXPECT_DOUBLE_EQ(segs[0].x, 0);
    EXPECT_DOUBLE_EQ(segs[0].width, 78);
    // The second segment starts at its full share of 80, not at 78 where the first one ends. The
    // gap comes out of the segment before it and shifts nothing.
    EXPECT_DOUBLE_EQ(segs[1].x, 80);
    EXPECT_DOUBLE_EQ(segs[1].width, 38);
    EXPECT_DOUBLE_EQ(segs[2].x, 120);
    EXPECT_DOUBLE_EQ(segs[2].width, 40);
    EXPECT_EQ(segs[0].color, Hub::good());
    EXPECT_EQ(segs[1].color, Hub::gold());
    EXPECT_EQ(segs[2].color, Hub::bad());
    const QImage img = bar->grab().toImage();
    EXPECT_EQ(img.pixelColor(40, 4).rgb(), Hub::good().rgb());
    // Column 79 lies between 78 and 80, inside the first gap. Column 180 is past the 160 filled
    // pixels.
    EXPECT_EQ(img.pixelColor(79, 4).rgb(), Hub::surfaceHi().rgb()) << "the gap shows the track";
    EXPECT_EQ(img.pixelColor(180, 4).rgb(), Hub::surfaceHi().rgb()) << "beyond the fill";

    auto *single = new ResultBar(10, 0, 0, 10);
    single->setFixedWidth(100);
    host(single);
    AnimationDriver::advanceForTesting(800);
    const auto one = single->segments(100);
    // Counts of zero get no segment, and the one that remains is also the last, so it gives up no
    // pixels.
    ASSERT_EQ(one.size(), 1);
    EXPECT_DOUBLE_EQ(one[0].width, 100) << "no gap at the end of a single segment";
}

TEST_F(ResultMarks, WithReducedMotionTheBarAndTheStarsAppearFilledAtOnce)
{
    // Set before the widgets are made and shown, because showing them is what starts the fill.
    motion::setReducedOverride(true);
    EXPECT_EQ(components::fillDuration(), 0);
    auto *bar = new ResultBar(3, 0, 0, 4);
    bar->setFixedWidth(100);
    host(bar);
    // The clock has not been advanced, so the full value here proves that no animation is waiting.
    EXPECT_DOUBLE_EQ(bar->progress(), 0.75);
    auto *stars = host(new StarMeter(2.0 / 3.0));
    EXPECT_DOUBLE_EQ(stars->progress(), 2.0 / 3.0);
    motion::setReducedOverride(false);
    EXPECT_EQ(components::fillDuration(), 700);
}

TEST_F(ResultMarks, StarMeterClampsAndLabelsWithAPointInEveryLanguage)
{
    // NaN compares false with everything, so an ordinary clamp could let it through. It has to
    // come out as 0.
    EXPECT_EQ(StarMeter(std::nan("")).fraction(), 0);
    EXPECT_EQ(StarMeter(1.7).fraction(), 1);
    EXPECT_EQ(StarMeter(-1).fraction(), 0);
    const struct {
        const char *lang;
        const char *label;
    } langs[] = {{"pt", "1.5 de 3 estrelas"}, {"en", "1.5 of 3 stars"}, {"es", "1.5 de 3 estrellas"}};
    // Half of 3 stars is 1.5, written with a point even where the language uses a comma. The meter
    // is built after the language is set, so its accessible name follows it.
    for (const auto &l : langs) {
        L10n::setLang(QString::fromLatin1(l.lang));
        EXPECT_EQ(StarMeter::labelFor(0.5), QString::fromUtf8(l.label));
        StarMeter meter(0.5);
        EXPECT_EQ(meter.accessibleName(), QString::fromUtf8(l.label));
    }
    // The loop ended on Spanish, which is why this label is Spanish. A whole number keeps its
    // decimal.
    EXPECT_EQ(StarMeter::labelFor(1), QStringLiteral("3.0 de 3 estrellas"));
    auto *meter = host(new StarMeter(0.5));
    AnimationDriver::advanceForTesting(800);
    const QImage img = meter->grab().toImage();
    // The first star is gold, the third the empty colour.
    EXPECT_EQ(img.pixelColor(8, 9).rgb(), Hub::gold().rgb());
    // With 1.5 stars filled, x 8 falls in the first star and x 40 in the third, which is still
    // empty. The half-filled second star is not sampled.
    EXPECT_EQ(img.pixelColor(40, 9).rgb(), Hub::surfaceHi().rgb());
}

TEST_F(ResultMarks, ResultBadgeShowsTheLetterOfTheLanguageTheClockOrTheIcon)
{
    const struct {
        const char *lang;
        const char *win, *loss, *draw;
    } langs[] = {{"pt", "V", "D", "E"}, {"en", "W", "L", "D"}, {"es", "V", "D", "E"}};
    for (const auto &l : langs) {
        L10n::setLang(QString::fromLatin1(l.lang));
        EXPECT_EQ(ResultBadge(WarOutcome::win).content(), QString::fromLatin1(l.win));
        EXPECT_EQ(ResultBadge(WarOutcome::loss).content(), QString::fromLatin1(l.loss));
        EXPECT_EQ(ResultBadge(WarOutcome::draw).content(), QString::fromLatin1(l.draw));
        EXPECT_EQ(ResultBadge(WarOutcome::pending).content(), QStringLiteral("schedule_rounded"));
    }
    // An icon given by the caller takes the place of the clock.
    EXPECT_EQ(ResultBadge(WarOutcome::pending, QStringLiteral("star_rounded")).content(), QStringLiteral("star_rounded"));
    EXPECT_EQ(ResultBadge::color(WarOutcome::pending), Hub::info()) << "the icon is drawn in blue";
    EXPECT_EQ(ResultBadge::fill(WarOutcome::win), Hub::goodSoft());
    EXPECT_EQ(ResultBadge::fill(WarOutcome::draw), Hub::surfaceHi());
    EXPECT_EQ(ResultBadge::color(WarOutcome::draw), Hub::textDim());
    auto *badge = host(new ResultBadge(WarOutcome::loss));
    EXPECT_EQ(badge->size(), QSize(36, 36));
    // Near the top edge at mid-width the pixel lies above the letter, so it shows the badge's
    // fill.
    EXPECT_EQ(badge->grab().toImage().pixelColor(18, 3).rgb(), Hub::badSoft().rgb());
}

TEST_F(ResultMarks, DeltaScoreAndPillColours)
{
    // Without a verdict on whether the change is good the text stays dim, even with a plus sign.
    // The colour follows the flag and not the text.
    EXPECT_EQ(DeltaText(QStringLiteral("+3"), std::nullopt).color(), Hub::textDim());
    EXPECT_EQ(DeltaText(QStringLiteral("+3"), true).color(), Hub::good());
    EXPECT_EQ(DeltaText(QStringLiteral("−3"), false).color(), Hub::bad());
    ScoreText colored(QStringLiteral("30"), QStringLiteral("27"), true, 20);
    EXPECT_EQ(colored.ownColor(), Hub::accent());
    EXPECT_EQ(colored.opponentColor(), Hub::info());
    ScoreText plain(QStringLiteral("30"), QStringLiteral("27"), false, 20);
    EXPECT_EQ(plain.ownColor(), Hub::text());
    EXPECT_EQ(plain.opponentColor(), Hub::text());
    EXPECT_GT(ScoreText(QStringLiteral("30"), QStringLiteral("27"), true, 40).sizeHint().width(),
              plain.sizeHint().width());
    StatusPill live(QStringLiteral("Ao vivo"), PillTone::live);
    EXPECT_TRUE(live.hasDot());
    EXPECT_EQ(StatusPill::fill(PillTone::live), Hub::badSoft());
    EXPECT_EQ(StatusPill::color(PillTone::info), Hub::info());
    StatusPill info(QStringLiteral("Ao vivo"), PillTone::info);
    EXPECT_FALSE(info.hasDot());
    // Both pills have the same text, so the difference in width is just the dot and its gap, 7 +
    // 6.
    EXPECT_EQ(live.sizeHint().width() - info.sizeHint().width(), 13) << "7-px dot and 6 px";
}

TEST_F(ResultMarks, HubAvatarInitialAndAGoldCircleWithoutAnImage)
{
    // Leading # signs are skipped, however many there are, and the first character after them is
    // put in upper case. When nothing is left the mark is a question mark.
    EXPECT_EQ(HubAvatar::initialOf(QStringLiteral("#")), QStringLiteral("?"));
    EXPECT_EQ(HubAvatar::initialOf(QString()), QStringLiteral("?"));
    EXPECT_EQ(HubAvatar::initialOf(QStringLiteral("#abc")), QStringLiteral("A"));
    EXPECT_EQ(HubAvatar::initialOf(QStringLiteral("##q2")), QStringLiteral("Q"));

    int loads = 0;
    // Reports a failed load and counts the calls, so a count of 0 shows that the avatar never
    // asked.
    ImageCache::shared().setLoader([&](QString, QSize) -> QCoro::Task<std::optional<QImage>> {
        ++loads;
        co_return std::nullopt;
    });
    auto *blank = host(new HubAvatar(QStringLiteral("#2PQ"), {}, QStringLiteral("   ")));
    EXPECT_FALSE(blank->hasImage());
    EXPECT_EQ(loads, 0) << "a blank address never starts a download";
    EXPECT_EQ(blank->size(), QSize(44, 44));
    EXPECT_EQ(blank->grab().toImage().pixelColor(22, 3).rgb(), Hub::gold().rgb());
}

TEST_F(ResultMarks, HubAvatarShowsTheSpinnerWhileLoadingThenThePictureOrTheFallback)
{
    // Holds the suspended load, so the test decides when the picture arrives.
    struct Pending {
        std::coroutine_handle<> h;
    };
    // Awaits through a pointer, so that the handle lands in the shared object.
    struct Wait {
        Pending *pending;
        bool await_ready() const noexcept { return false; }
        // Keeps the handle and returns, which leaves the loader suspended until the test resumes
        // it.
        void await_suspend(std::coroutine_handle<> c) { pending->h = c; }
        void await_resume() const noexcept {}
    };
    // The loader copies this shared pointer, so the slot lives as long as the loader does.
    auto pending = std::make_shared<Pending>();
    QImage red(40, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // Captured by reference and read after the wait, so its value at the moment of resuming
    // decides the outcome.
    bool fail = false;
    QSize asked;
    // The captures live in the lambda object and not in the coroutine's frame, so the loader has
    // to stay installed while a load is suspended.
    ImageCache::shared().setLoader([&, pending, red](QString, QSize pixels) -> QCoro::Task<std::optional<QImage>> {
        asked = pixels;
        co_await Wait{pending.get()};
        if (fail)
            co_return std::nullopt;
        co_return red;
    });
    // The spaces around the address must not make it count as blank.
    auto *avatar = host(new HubAvatar(QStringLiteral("#2PQ"), {}, QStringLiteral(" https://img.test/a.png ")));
    ASSERT_TRUE(avatar->hasImage());
    EXPECT_TRUE(avatar->isLoading());
    EXPECT_EQ(asked, avatar->imageView()->decodeSize());
    // 3.52 rounds to 4, and 44 - 2 * 3.52 = 36.96 rounds to 37.
    EXPECT_EQ(avatar->imageView()->geometry(), QRect(4, 4, 37, 37)) << "3.52 px of room on every side";
    // The slot is emptied before the coroutine runs on, so a finished handle cannot be resumed
    // twice and the next load finds the slot free.
    std::exchange(pending->h, {}).resume();
    // Lets work queued by the finished load run before the status is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(avatar->isLoading());
    EXPECT_EQ(avatar->imageView()->status(), NetworkImage::Status::ready);
    // Goes just past the end of the fade, where the opacity must be exactly 1.
    AnimationDriver::advanceForTesting(HubAvatar::kFadeMs + 10);
    EXPECT_EQ(avatar->imageView()->opacity(), 1);

    fail = true;
    // A different address, so the picture already loaded cannot answer and the loader runs again.
    auto *broken = host(new HubAvatar(QStringLiteral("#9Q"), {}, QStringLiteral("https://img.test/missing.png")));
    std::exchange(pending->h, {}).resume();
    QCoreApplication::processEvents();
    EXPECT_EQ(broken->imageView()->status(), NetworkImage::Status::failed);
    EXPECT_EQ(broken->grab().toImage().pixelColor(22, 2).rgb(), Hub::gold().rgb()) << "the fallback mark";
}

TEST_F(ResultMarks, CrossedSwordsPaintBothBladesSymmetrically)
{
    auto *swords = host(new CrossedSwordsIcon(22, [] { return QColor(Qt::black); }));
    const QImage img = swords->grab().toImage();
    int left = 0, right = 0;
    // Counts pixels that are mostly opaque and nearly black, which leaves out the soft edges, and
    // sorts them by the half of the image they fall in.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 128 && qRed(img.pixel(x, y)) < 60)
                (x < img.width() / 2 ? left : right) += 1;
    EXPECT_GT(left, 10);
    EXPECT_GT(right, 10);
    // The halves may differ by less than a quarter of the total because of rounding at the edges.
    // With 50 and 44 the difference of 6 is well under 23.
    EXPECT_LT(std::abs(left - right), (left + right) / 4) << "two swords crossing about the centre";
}

} // namespace result_marks_test
