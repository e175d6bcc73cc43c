#pragma once

#include <memory>

class FilePreferencesStore;

// Opens the user's preferences file in the app-support folder. A file that cannot be read as
// preferences is copied aside before the store starts empty, so that nothing the user saved is
// overwritten unseen.
std::unique_ptr<FilePreferencesStore> openUserPreferences();
