#include "expansion.h"
