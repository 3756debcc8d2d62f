#include "stage/FrameLoop.h"

#include "app/Input.h"
#include "gfx/Frame.h"
#include "stage/Stage.h"

bool StagePump() { return PumpMessages(AccelReading, false); }

bool StageSkipping() { return Skipping(); }

void StagePresent() { PresentCanvas(gScreenCanvas); }
