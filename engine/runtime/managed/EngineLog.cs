// The host's log, reached through an internal call that the engine registers when the runtime starts.
// Compiled into every assembly that the engine loads and that wants to write to its log.
using System.Runtime.CompilerServices;

namespace Engine
{
    public static class Log
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Info(string line);
    }
}
