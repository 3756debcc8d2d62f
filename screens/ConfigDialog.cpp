#include "screens/ConfigDialog.h"

bool RunConfigDialog()
{
    return true;
}
