#include "wrapper/Zokloom.h"
