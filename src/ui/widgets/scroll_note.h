#pragma once

// What a scroll area tells the views around it about its scrolling, in the form the folding band,
// the pull-to-refresh wrapper and the section spy read. Notes travel up the widget tree from the
// scroll area that sent them; `depth` counts the scroll areas they came through (0 from the nearest
// one), and a listener that consumes a note stops it there.

#include <QWidget>

#include <functional>
#include <optional>

struct ScrollNote {
    enum class Kind {
        start,      // a scroll begins
        update,     // the offset changed by delta
        overscroll, // a movement the list could not take (negative past the top)
        end,        // the scroll ended
        user,       // the user is scrolling (wheel, keys, scroll bar, drag)
    };

    Kind kind = Kind::update;
    // start, update, overscroll: caused by a user's drag.
    bool fromDrag = false;
    // Pixels from the top; negative while the content is pulled past its top.
    qreal offset = 0;
    qreal delta = 0;
    qreal overscroll = 0;
    // end: the ending drag's vertical velocity in pixels per second, down positive; absent when
    // the end carries no drag.
    std::optional<qreal> endVelocity;
    // The largest offset; 0 when the list cannot scroll.
    qreal maxExtent = 0;
    Qt::Orientation axis = Qt::Vertical;
    int depth = 0;
    // The visible area of the scroll area that sent the note.
    QWidget *viewport = nullptr;
};

// A widget that hears the notes of the scroll areas inside it.
class ScrollNoteListener {
public:
    virtual ~ScrollNoteListener() = default;
    // True consumes the note: the listeners further up do not hear it.
    virtual bool onScrollNote(const ScrollNote &note) = 0;
};

// A plain container that hands the notes from inside it to a function (a screen's listener).
class ScrollNoteHook : public QWidget, public ScrollNoteListener {
    Q_OBJECT

public:
    using Fn = std::function<bool(const ScrollNote &)>;
    // Owns child, which fills it.
    ScrollNoteHook(QWidget *child, Fn onNote, QWidget *parent = nullptr);
    bool onScrollNote(const ScrollNote &note) override { return m_onNote && m_onNote(note); }

private:
    Fn m_onNote;
};

namespace scroll_note {
// Hands the note to `from` (when it listens) and each ancestor in turn, counting the scroll areas
// passed above `from` in the note's depth; stops at the first listener that consumes it.
void dispatch(QWidget *from, ScrollNote note);
} // namespace scroll_note
