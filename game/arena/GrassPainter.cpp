#include "game/arena/GrassPainter.h"
