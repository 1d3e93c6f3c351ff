// The marks that pick a building's pieces for its composite picture: a capture draw draws only images whose own
// flags carry the capture bit, so the bit is set on the pieces of the picture for the length of one drawing.
#pragma once

namespace engine {
class Component;
}

namespace buildingcomposite {

// The picture's size for a main group at offset (x, y): the rest of the 800 by 600 screen.
int pictureWidth(float offsetX);
int pictureHeight(float offsetY);
// The factor that fits a width by height picture into maxWidth by maxHeight; 1 for an empty picture.
float fitScale(int width, int height, int maxWidth, int maxHeight);

void markForCapture(engine::Component* component);
void unmarkForCapture(engine::Component* component);

} // namespace buildingcomposite
