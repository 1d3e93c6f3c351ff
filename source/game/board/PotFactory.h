// createPot: which kind of pot the board makes for a pot description, or none (a hole in the grid).
#pragma once

class IPot;
class PotClass;

// A new pot, not yet held by anyone; null for a hole. The class must outlive the pot.
IPot* createPot(const PotClass& potClass);
