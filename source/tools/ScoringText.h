// How a scoring event's text or a splat shows its amount: our own small formatter, so a text from data never reaches
// printf.
#pragma once

#include <string>

// The text with its first integer conversion ("%d" or "%i", with the flags "-+ #0" and a width of up to three
// digits) replaced by value, its digits grouped in the desktop's number form (engine::formatNumber), and every "%%"
// by "%". Anything else, a second conversion included, is shown as it stands: "%s%n" prints those four characters.
std::string formatScoringText(const std::string& format, int value);
