#include "stage/FrameLoop.h"

#include "app/Input.h"
#include "gfx/Frame.h"
#include "stage/Stage.h"

bool StagePump() { return PumpMessages(false); }

bool StageSkipping() { return false; }

void StagePresent() { PresentCanvas(gScreenCanvas); }
