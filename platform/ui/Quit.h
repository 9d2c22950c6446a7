#pragma once
// The request to end the event loop, as a message waiting in the queue: a
// modal box taken up before the loop returns would end at once, so the
// code that shows one takes the request out first and posts it again after.

// Asks the event loop to end with `exitCode` once the current handler returns.
void PostQuitMessage(int exitCode);
// Takes a waiting request out; false when none waits.
bool TakeQuitMessage(int* exitCode);
