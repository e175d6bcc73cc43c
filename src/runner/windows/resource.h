// Resource identifiers of Velloran.exe.
#define IDI_APP_ICON 101
