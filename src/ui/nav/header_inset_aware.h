#pragma once

// What a tab's content implements to learn how much of its top the shell's header covers. The
// shell tells every tab content that implements it after each layout pass: the header's height
// over the tabs the header shows, else 0.

class HeaderInsetAware {
public:
    virtual ~HeaderInsetAware() = default;
    // The space the header covers at the top now, in pixels; 0 when it does not show.
    virtual void setHeaderInset(int inset) = 0;

protected:
    HeaderInsetAware() = default;
    HeaderInsetAware(const HeaderInsetAware &) = default;
    HeaderInsetAware &operator=(const HeaderInsetAware &) = default;
};
