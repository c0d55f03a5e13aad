// SPDX-License-Identifier: MIT
// A track's times come before its coordinates and its arrays after both: the table of points pairs
// them in order without holding the track in memory.
#include "child_program.h"
#include "temp_folder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using namespace plexaroute::testing;

namespace {

constexpr int kPoints = 400000;

// A placemark with one gx:Track of kPoints points: every `when`, then every `gx:coord`, then two
// arrays of values; point n has the time n seconds, longitude n, and the values n and -n.
std::string LongTrack()
{
    std::string document = "<kml xmlns:gx='http://www.google.com/kml/ext/2.2'><Placemark><name>Long</name><gx:Track>";
    for (int n = 0; n < kPoints; ++n) {
        document += "<when>" + std::to_string(n) + "</when>";
    }
    for (int n = 0; n < kPoints; ++n) {
        document += "<gx:coord>" + std::to_string(n) + " 1 2</gx:coord>";
    }
    document += "<ExtendedData><SchemaData>";
    for (const char* sign : {"", "-"}) {
        document += std::string("<gx:SimpleArrayData name='v") + sign + "'>";
        for (int n = 0; n < kPoints; ++n) {
            document += "<gx:value>" + std::string(sign) + std::to_string(n) + "</gx:value>";
        }
        document += "</gx:SimpleArrayData>";
    }
    return document + "</SchemaData></ExtendedData></gx:Track></Placemark></kml>";
}

TEST(LongTracks, ConvertToOneRowPerPointInSmallMemory)
{
    TempFolder folder;
    TempFolder outputs;
    const std::string input = folder.write("track.kml", LongTrack());
    const ProgramRun run = RunMeasuringMemory({KML2CSV_PATH, "--points", "-o", outputs.path(), input});
    ASSERT_FALSE(run.hung);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string table = ReadFile(outputs.file("track.csv"));
    const std::string last = std::to_string(kPoints - 1);
    EXPECT_EQ(table.substr(0, table.find("\r\n", table.find("\r\n") + 2) + 2),
              "folder,name,part,point,time,longitude,latitude,altitude,v,v-\r\n,Long,1,1,0,0,1,2,0,-0\r\n");
    EXPECT_TRUE(table.ends_with(",Long,1," + std::to_string(kPoints) + "," + last + "," + last + ",1,2," + last + ",-" +
                                last + "\r\n"));
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), kPoints + 1);
    // The file is some 50 MB; held whole, the track takes 140 MB.
    if (!kUnderAddressSanitizer) {
        EXPECT_LT(run.maxRssKb, 32 * 1024) << "peak memory in KiB";
    }
}

} // namespace
