#include "game/shell/TextTweener.h"
