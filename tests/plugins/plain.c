/* A vek plug-in without an application-handle export. */
static int plainVek;

void *Plain_CREATE_VEK(void) { return &plainVek; }
