/* Stands in for one of the controller's processes: it only has to be in the
   process list, under the file name it was built as, until it is ended. */
#include <windows.h>

int main(void)
{
    Sleep(600000);
    return 0;
}
