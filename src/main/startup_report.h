#pragma once

class MainWindow;

// For the start-up benchmark and the program's tests: when VELLORAN_STARTUP_REPORT is set, prints
// one JSON line after 2 s of idling, then quits: the monotonic time at the end of the first frame
// ("frameMonotonicNs", a text), the moment the first screen's own content was laid out under the
// intro ("contentMonotonicNs", a text; absent when it never was), the resident memory, the
// arguments the application received, the plug-ins in their order of registration, the links
// received and the program window's geometry.
void reportStartupIfAsked(MainWindow *window);
