#pragma once
// The picture and save helper library.
#include "platform/outside/Zocommons/ZoPictureHelp.h"
#include "platform/outside/Zocommons/ZoSaveHelp.h"
