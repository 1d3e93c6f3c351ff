// The game's instance factories: every game object the data system makes from a data class by name.
#pragma once

// Registers the factory of every game object the content's data classes make (the application, the game manager,
// chapters, levels, the HUD and its instruments, maps, journals, statistics pages, tooltips, ...), and the theme
// factory of the data sets. The program calls it once before it loads its first data set.
void registerGameFactories();
