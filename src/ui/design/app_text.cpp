/*
 * Hands out shared text styles: the named styles choose size, weight and line height, lilita() and
 * nunito() turn these into a key, and lookup() builds a style the first time its key is asked for.
 */
#include "ui/design/app_text.h"

#include <map>
#include <memory>
#include <tuple>

namespace {

using Key = std::tuple<char, qreal, int, QRgb, qreal, qreal>;

// Nothing here erases entries, so returned references stay valid when more styles are added.
std::map<Key, std::unique_ptr<TextStyle>> &memo()
{
    static std::map<Key, std::unique_ptr<TextStyle>> s_memo;
    return s_memo;
}

qreal &scaleValue()
{
    static qreal s_scale = 1;
    return s_scale;
}

// Whatever shapes the style must also be in the key, or two different requests would share one
// style.
const TextStyle &lookup(const Key &key, const QString &family, qreal size, int weight,
                        const QColor &color, qreal height)
{
    auto &m = memo();
    auto it = m.find(key);
    if (it == m.end()) {
        auto style = std::make_unique<TextStyle>(
            TextStyle::make(family, size, weight, color, height, scaleValue()));
        it = m.emplace(key, std::move(style)).first;
    }
    return *it->second;
}

} // namespace

const TextStyle &AppText::lilita(const QColor &color, qreal size)
{
    return lookup(Key{'l', size, 400, color.rgba(), 1.05, scaleValue()}, fonts::kLilita, size, 400,
                  color, 1.05);
}

const TextStyle &AppText::nunito(int weight, const QColor &color, qreal size, qreal lineHeight)
{
    return lookup(Key{'n', size, weight, color.rgba(), lineHeight, scaleValue()}, fonts::kNunito,
                  size, weight, color, lineHeight);
}

const TextStyle &AppText::display(const QColor &color)
{
    return lilita(color, 40);
}

const TextStyle &AppText::title(const QColor &color)
{
    return nunito(800, color, 20, 1.25);
}

const TextStyle &AppText::subtitle(const QColor &color)
{
    return nunito(700, color, 17, 1.3);
}

const TextStyle &AppText::body(const QColor &color, bool strong)
{
    return nunito(strong ? 800 : 500, color, 15, 1.4);
}

const TextStyle &AppText::caption(const QColor &color, bool strong)
{
    return nunito(strong ? 800 : 600, color, 13, 1.35);
}

qreal AppText::textScale()
{
    return scaleValue();
}

void AppText::setTextScale(qreal scale)
{
    // Zero or a negative scale falls back to 1. Styles already handed out keep their old scale;
    // callers must ask again to get the new one, which has its own key.
    scaleValue() = scale > 0 ? scale : 1;
}

int AppText::memoSizeForTesting()
{
    return int(memo().size());
}
