#pragma once
// The crash upload: one multipart/form-data POST built from the report and the user's text
// and handed to the one HTTPTransfer.
#include <map>
#include <string>

class Buffer;

// What the upload takes from the application. The crash-window process has no application
// object: the report fills this from the values the fault handler took.
struct CrashAppInfo {
    bool present = false;
    std::string productName;
    std::string productVersion;
    std::map<std::string, std::string> uploadFields;
};
extern CrashAppInfo gCrashAppInfo;

extern const char kCrashBoundary[];

// The whole request for the server text (its host and port go into the Host header).
std::string BuildCrashUploadRequest(const std::string& server, const std::map<std::string, std::string>& fields,
                                    const std::string& productName, const std::string& productVersion,
                                    const std::string& userText, const std::string& errorTitle,
                                    const std::string& errorText, const std::string* attachment);

bool ReadDemoFileToBuffer(Buffer* buffer);

// The upload thread's body: builds the request and sends it on gHTTPTransfer.
void UploadCrashReport(void* ignored);
