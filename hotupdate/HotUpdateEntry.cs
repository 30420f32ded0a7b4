// Entry point of the updatable code: the start-up screen calls HotUpdateEntry.Start() once the assembly is
// loaded, just before the game scene is loaded.
public static class HotUpdateEntry
{
    public static void Start()
    {
        Engine.Log.Info("[HotUpdate] HotUpdateEntry.Start: updatable code is running.");
    }
}
