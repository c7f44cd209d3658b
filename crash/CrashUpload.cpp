/*
 * Turns the report, the user's text and the application's fields into one HTTP POST and passes it
 * to the shared transfer. The progress step starts UploadCrashReport on its own thread; it takes
 * the product values from the application object or, without one, from gCrashAppInfo, adds the
 * demo file when its flag is set and lets BuildCrashUploadRequest put the text together. The
 * window thread has to store the user's text, error title and error text before it starts this
 * thread, since they are read here without a lock.
 */
#include "crash/CrashUpload.h"

#include "crash/CrashReport.h"
#include "crash/CrashWindows.h"
#include "crash/HTTPTransfer.h"
#include "framework/Buffer.h"
#include "framework/PakFile.h"
#include "framework/StringUtils.h"
#include "framework/ZarnAppBase.h"

#include <vector>

// Stands in the Content-Type header and, with two more dashes in front, before each part; two
// dashes after it close the body. No field value may contain that line, or the part would end
// early.
const char kCrashBoundary[] = "---------------------------7d3e1f30eec";

namespace {
std::string FormPart(const std::string& name, const std::string& value)
{
    return std::string("--") + kCrashBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n" +
           "\r\n" + value + "\r\n";
}
} // namespace

std::string BuildCrashUploadRequest(const std::string& server, const std::map<std::string, std::string>& fields,
                                    const std::string& productName, const std::string& productVersion,
                                    const std::string& userText, const std::string& errorTitle,
                                    const std::string& errorText, const std::string* attachment)
{
    std::string body;
    for (const auto& [name, value] : fields)
        body += FormPart(name, value);
    body += FormPart("prod", productName);
    body += FormPart("version", productVersion);
    body += FormPart("usertext", userText);
    body += FormPart("errortitle", errorTitle);
    body += FormPart("errortext", errorText);
    if (attachment) {
        body += std::string("--") + kCrashBoundary +
                "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"kivrel.dmo\"\r\n" +
                "Content-Type: application/octet-stream\r\n" + "\r\n" + *attachment + "\r\n";
    }
    body += std::string("--") + kCrashBoundary + "--\r\n";

    // The Host header names the server only: host, and the port when it is not 80.
    std::string host;
    int port = 80;
    SplitUploadUrl(server, &host, &port);
    if (port != 80)
        host += StrFormat(":%d", port);

    std::string request = std::string("POST /plenar_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=") +
                          kCrashBoundary + "\r\nUser-Agent: Mozilla/4.0 (compatible; kivrel)\r\n";
    request += "Host: " + host + "\r\n";
    // Counts the body alone, which is why the body is completed before the headers are put
    // together.
    request += StrFormat("Content-Length: %zu\r\n", body.size());
    request += "Connection: close\r\n";
    request += "\r\n";
    request += body;
    return request;
}

// Finds the size by seeking to the end and back, then reads the file in one block. Returns false
// only when the file cannot be opened, and then leaves the buffer alone; an empty file or a failed
// read gives an empty buffer and true.
bool ReadDemoFileToBuffer(Buffer* buffer)
{
    PakFile* file = PakFOpen(gDemoFileName.c_str(), "rb");
    if (!file)
        return false;
    PakFSeek(file, 0, SEEK_END);
    const int32_t size = PakFTell(file);
    PakFSeek(file, 0, SEEK_SET);
    std::vector<uint8_t> block(size > 0 ? static_cast<size_t>(size) : 0);
    const int read = block.empty() ? 0 : PakFRead(block.data(), 1, block.size(), file);
    PakFClose(file);
    buffer->Clear();
    buffer->SetData(block.data(), read > 0 ? read : 0);
    return true;
}

void UploadCrashReport(void*)
{
    std::map<std::string, std::string> fields;
    std::string productName;
    std::string productVersion;
    if (ZarnAppBase* app = gCrashApp.load()) {
        app->GetCrashUploadFields(fields);
        productName = app->productName;
        productVersion = app->productVersion;
    } else {
        fields = gCrashAppInfo.uploadFields;
        productName = gCrashAppInfo.productName;
        productVersion = gCrashAppInfo.productVersion;
    }
    std::string attachment;
    if (gDemoFilePresent) {
        Buffer file;
        ReadDemoFileToBuffer(&file);
        if (const uint8_t* bytes = file.GetDataPtr())
            attachment.assign(reinterpret_cast<const char*>(bytes), file.GetDataLen());
    }
    // The flag alone decides about the demo part, so a demo file that could not be opened still
    // goes out as a part with no content.
    const std::string request = BuildCrashUploadRequest(gCrashUploadHost, fields, productName, productVersion,
                                                        gUserText, gErrorTitle, gErrorText,
                                                        gDemoFilePresent ? &attachment : nullptr);
    gHTTPTransfer.SendRequest(request);
}
