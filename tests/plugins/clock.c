/* A vek plug-in with a vek factory, a data factory and an application handle. */
static int clockVek;
static int clockData;
static int clockInstance;

void *Clock_CREATE_VEK(void) { return &clockVek; }
void *Clock_CREATE_DATA(void) { return &clockData; }
void *Clock_GET_APPLICATION_HANDLE(void) { return &clockInstance; }
