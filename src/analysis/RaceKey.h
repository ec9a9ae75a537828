#pragma once

#include "shell/RaceKey.h"
