#pragma once
// The shared file list answering for itself what the actions and tokens ask of the loaded files,
// for the engine's tests and tools, which have no files side: each path is looked up along the
// list. They make it the default (LoadedFiles::set_default) before anything asks.
#include "app/core/loaded_files.h"

LoadedFiles& file_list_loaded_files();
