#pragma once
// The chrome's looks live with the dialogs, which share them.
#include "dialogs/chrome_style.h"
