#pragma once

class QObject;

// For checking the event loop by hand: when VELLORAN_LOOP_GAP_REPORT names a file, a 1 ms timer
// notes how long the loop went without running it, and every 10 s one line is appended to the
// file: the seconds since the start, the longest gap of those 10 s and the longest since the start,
// in milliseconds. Nothing happens without the variable.
void reportLoopGapsIfAsked(QObject *owner);
