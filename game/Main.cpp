// Entry point. Until the application object exists it only names the program.
#include <cstdio>

int main(int, char**)
{
    std::printf("Ovelindra 3 v1.1\n");
    return 0;
}
