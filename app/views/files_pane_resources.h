#pragma once
// The images of the files pane, in the program's resources under ":/images/"; made available
// once, before the first is drawn.
void load_files_pane_resources();
