// The front-end-processor blocks: the ten names, the integrity check of the blocks, and the
// block operations of the registration page.
#pragma once
#include "store/text_store.h"

namespace qxm {

extern char FepNames[10][16];

// Fills FepNames from the DataBuffer; returns -1 when every block is sound, else the number of
// the first block whose header has no later end line (the caller reports it and ends).
int LoadFepNames();

constexpr int kFepCommandLines = 10;

// Empties `count` lines and fills the first ten with block n's command lines, leading blanks
// removed, up to its end line (an end line of any number ends the commands).
void LoadFepCommands(int n, char lines[][kLineCapacity], int count);

// Writes block n: its header with the name, the non-empty lines among the first ten, its end
// line. An existing block is replaced; a new one goes after the end line of number n - 1, or at
// the start of the text when there is none. False, with the text unchanged, when the store is
// full or when block n's end line stands among the menu records, where replacing up to it would
// take the records with it.
bool StoreFepBlock(int n, const char* name, const char lines[][kLineCapacity]);

// Removes block n from its header through its end line; false (nothing changed) when there is no
// such block ahead of the menu records.
bool RemoveFepBlock(int n);

}  // namespace qxm
