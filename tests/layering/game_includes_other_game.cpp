// Must not compile: games never include each other; they meet through scene names and
// stored preferences.
#include "game/numoria/BoardManagerB.h"
