#pragma once

class MainWindow;

// For the start-up benchmark: when VELLORAN_STARTUP_REPORT is set, prints the monotonic time at
// the end of the first frame and, after 2 s of idling, the resident memory, then quits.
void reportStartupIfAsked(MainWindow *window);
