#pragma once

// How the attacks of one member line split into classified attacks, by its attacks A and stars S:
// one attack for A = 1, two for A >= 2 (S clamped to 0..6), none for A <= 0.

#include <QtGlobal>

#include <algorithm>

struct AttackOutcomeSplit {
    int triples = 0;
    int twos = 0;
    int oneStars = 0;
    int fails = 0;

    int classified() const { return triples + twos + oneStars + fails; }
    bool operator==(const AttackOutcomeSplit &) const = default;
};

inline AttackOutcomeSplit splitAttackOutcomes(qint64 attacks, qint64 stars)
{
    AttackOutcomeSplit s;
    if (attacks <= 0)
        return s;
    if (attacks == 1) {
        if (stars >= 3)
            s.triples = 1;
        else if (stars == 2)
            s.twos = 1;
        else if (stars == 1)
            s.oneStars = 1;
        else
            s.fails = 1;
        return s;
    }
    switch (std::clamp<qint64>(stars, 0, 6)) {
    case 6:
        s.triples = 2;
        break;
    case 5:
        s.triples = 1;
        s.twos = 1;
        break;
    case 4:
        s.twos = 2;
        break;
    case 3:
        s.twos = 1;
        s.oneStars = 1;
        break;
    case 2:
        s.oneStars = 2;
        break;
    case 1:
        s.oneStars = 1;
        s.fails = 1;
        break;
    default:
        s.fails = 2;
        break;
    }
    return s;
}
