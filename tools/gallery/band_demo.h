#pragma once

// The demo band screen: a folding identity band with two band cards over a sheet with a long list,
// under pull-to-refresh. The cards and rows are stand-ins drawn here; the band, the fold, the
// sheet, the list and the refresh are the application's own.

#include <QWidget>

class BandFold;
class BandScaffold;
class TarvokRefresh;

namespace gallery {

struct BandDemo {
    QWidget *root = nullptr; // fills the host
    BandFold *fold = nullptr;
    BandScaffold *scaffold = nullptr;
    TarvokRefresh *refresh = nullptr;
    int refreshes = 0;
};

// Builds the demo into host (laid out to fill it); the demo lives as long as host.
BandDemo *buildBandDemo(QWidget *host, int refreshMs = 1200);

} // namespace gallery
