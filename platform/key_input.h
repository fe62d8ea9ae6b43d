// key_input.h: key reads for the screens that act on a single key.
#pragma once

// One key, no echo. A key without a character is taken whole, its scan code
// included, and gives 0, so that its second code is never read as a key of
// its own.
int ReadCharKey();

// Drops the keys typed before now, so that keys typed ahead cannot answer a
// question that guards data. A Ctrl-C among them still interrupts. Only the
// live terminal has keys to drop; a scripted console keeps its script.
void DropTypeAhead();
